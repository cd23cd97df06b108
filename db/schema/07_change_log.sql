SET client_min_messages = warning;

-- The change history: every insert, update and delete of the records,
-- timesheet rows, operations, norms, operation kinds and month closings,
-- whoever writes them, written by triggers in the writer's own transaction.
-- Written so that it can be applied again to a database that has it already.

CREATE TABLE IF NOT EXISTS accounts_dep.change_log (
  id         bigserial PRIMARY KEY,
  at         timestamptz NOT NULL DEFAULT now(),
  actor      text NOT NULL,
  table_name text NOT NULL,
  row_id     bigint,
  action     text NOT NULL CHECK (action IN ('insert', 'update', 'delete')),
  old_row    jsonb,           -- a delete: the whole row; an update: the changed columns' old values
  new_row    jsonb,           -- an insert: the whole row; an update: the changed columns' new values
  day        date,            -- the row's date (a timesheet row and a month closing: the month's first day)
  context    text,            -- what wrote it, when the program says ('rebuild', 'fix')
  reason     text             -- the reason given for it (reopening a month)
);
CREATE INDEX IF NOT EXISTS change_log_row_idx ON accounts_dep.change_log (table_name, row_id);
CREATE INDEX IF NOT EXISTS change_log_day_idx ON accounts_dep.change_log (day);
-- The date a record had before an update that moved it (as ISO text).
CREATE INDEX IF NOT EXISTS change_log_old_day_idx
  ON accounts_dep.change_log ((coalesce(old_row ->> 'data', old_row ->> 'd_date') COLLATE "C"));

-- Entries older than a date moved out by accounts_dep.archive_change_log.
CREATE TABLE IF NOT EXISTS accounts_dep.change_log_archive (LIKE accounts_dep.change_log);

-- Who writes: the program names its computer and login role in the setting
-- piecework.actor; any other writer is told by what the server knows.
CREATE OR REPLACE FUNCTION accounts_dep.change_actor() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('piecework.actor', true), ''),
                  concat_ws(', ', nullif(current_setting('application_name', true), ''),
                            session_user::text,
                            coalesce(host(inet_client_addr()), 'локально')))
$$;

CREATE OR REPLACE FUNCTION accounts_dep.change_log_write() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, accounts_dep AS $$
DECLARE
  o jsonb := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;
  n jsonb := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;
  r jsonb := coalesce(n, o);
  old_part jsonb;
  new_part jsonb;
  rid bigint;
  d date;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    SELECT jsonb_object_agg(k.key, o -> k.key), jsonb_object_agg(k.key, n -> k.key)
      INTO old_part, new_part
      FROM jsonb_object_keys(n) AS k(key)
     WHERE (o -> k.key) IS DISTINCT FROM (n -> k.key);
    IF old_part IS NULL THEN
      RETURN NULL;   -- nothing changed
    END IF;
  ELSE
    old_part := o;
    new_part := n;
  END IF;

  IF TG_TABLE_NAME = 'closed_month' THEN
    rid := (r ->> 'year')::bigint * 100 + (r ->> 'month')::bigint;
    d := make_date((r ->> 'year')::int, (r ->> 'month')::int, 1);
  ELSE
    rid := (r ->> 'id')::bigint;
    d := CASE TG_TABLE_NAME
           WHEN 'smena' THEN (r ->> 'data')::date
           WHEN 'fatigue' THEN (r ->> 'd_date')::date
           WHEN 'h_tabel' THEN CASE WHEN (r ->> 'year') IS NOT NULL AND (r ->> 'month')::int BETWEEN 1 AND 12
                                    THEN make_date((r ->> 'year')::int, (r ->> 'month')::int, 1) END
         END;
  END IF;

  INSERT INTO accounts_dep.change_log(actor, table_name, row_id, action, old_row, new_row, day, context, reason)
  VALUES (accounts_dep.change_actor(), TG_TABLE_NAME, rid, lower(TG_OP), old_part, new_part, d,
          nullif(current_setting('piecework.context', true), ''),
          nullif(current_setting('piecework.reason', true), ''));
  RETURN NULL;
END $$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['smena', 'fatigue', 'h_tabel', 'oper', 'norm', 'vid_oper', 'closed_month'] LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS change_log_write ON accounts_dep.%I', t);
    EXECUTE format('CREATE TRIGGER change_log_write AFTER INSERT OR UPDATE OR DELETE ON accounts_dep.%I '
                   'FOR EACH ROW EXECUTE FUNCTION accounts_dep.change_log_write()', t);
  END LOOP;
END $$;

-- The history cannot be rewritten: an update, delete or truncate of the log
-- is refused, except inside the archiving procedure, which runs as the role
-- pw_archivist (no one logs in as it) and says so in its transaction.
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pw_archivist') THEN
    CREATE ROLE pw_archivist NOLOGIN;
  END IF;
END $$;
GRANT USAGE ON SCHEMA accounts_dep TO pw_archivist;
GRANT SELECT, DELETE ON accounts_dep.change_log TO pw_archivist;
GRANT SELECT, INSERT ON accounts_dep.change_log_archive TO pw_archivist;

CREATE OR REPLACE FUNCTION accounts_dep.change_log_guard() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF current_user = 'pw_archivist' AND current_setting('piecework.archiving', true) = 'on' AND TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RAISE EXCEPTION 'История изменений не изменяется и не удаляется'
    USING ERRCODE = 'insufficient_privilege';
END $$;

DROP TRIGGER IF EXISTS change_log_guard ON accounts_dep.change_log;
CREATE TRIGGER change_log_guard BEFORE UPDATE OR DELETE ON accounts_dep.change_log
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.change_log_guard();
DROP TRIGGER IF EXISTS change_log_guard_truncate ON accounts_dep.change_log;
CREATE TRIGGER change_log_guard_truncate BEFORE TRUNCATE ON accounts_dep.change_log
  FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.change_log_guard();

-- Moves the entries made before `before` into accounts_dep.change_log_archive;
-- answers how many. For the database administrator only:
--   select accounts_dep.archive_change_log('2026-01-01');
CREATE OR REPLACE FUNCTION accounts_dep.archive_change_log(before timestamptz) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, accounts_dep AS $$
DECLARE
  moved bigint;
BEGIN
  PERFORM set_config('piecework.archiving', 'on', true);
  WITH gone AS (DELETE FROM accounts_dep.change_log WHERE at < before RETURNING *)
  INSERT INTO accounts_dep.change_log_archive SELECT * FROM gone;
  GET DIAGNOSTICS moved = ROW_COUNT;
  PERFORM set_config('piecework.archiving', 'off', true);
  RETURN moved;
END $$;
ALTER FUNCTION accounts_dep.archive_change_log(timestamptz) OWNER TO pw_archivist;
REVOKE ALL ON FUNCTION accounts_dep.archive_change_log(timestamptz) FROM PUBLIC;

-- A month's pay by worker as it stood when the month was first closed, so
-- that the month check can show what changed since. Taken by the database
-- when a month is closed for the first time, whoever closes it.
CREATE TABLE IF NOT EXISTS accounts_dep.month_first_closing (
  year      integer NOT NULL,
  month     integer NOT NULL,
  closed_at timestamptz NOT NULL,
  PRIMARY KEY (year, month)
);
CREATE TABLE IF NOT EXISTS accounts_dep.month_pay_at_closing (
  year  integer NOT NULL,
  month integer NOT NULL,
  w_id  integer NOT NULL,
  pay   numeric(15, 2) NOT NULL,
  PRIMARY KEY (year, month, w_id)
);

-- A month's pay by worker now: piece work (good pieces at the record's
-- price) and maintenance and average piecework (count at price).
CREATE OR REPLACE FUNCTION accounts_dep.month_pay(y integer, m integer)
RETURNS TABLE (w_id integer, pay numeric)
LANGUAGE sql STABLE AS $$
  SELECT w, round(sum(p), 2)
    FROM (SELECT s.w_id AS w, (coalesce(s.kol_vo, 0) - coalesce(s.brak, 0)) * coalesce(s.cena, 0)::numeric AS p
            FROM accounts_dep.smena s
           WHERE s.data >= make_date(y, m, 1) AND s.data < make_date(y, m, 1) + interval '1 month'
             AND s.w_id IS NOT NULL
          UNION ALL
          SELECT f.id_p::integer, coalesce(f.cnt, 0) * coalesce(f.price, 0)
            FROM accounts_dep.fatigue f
           WHERE f.d_date >= make_date(y, m, 1) AND f.d_date < make_date(y, m, 1) + interval '1 month'
             AND f.id_p IS NOT NULL) x
   GROUP BY w
$$;

CREATE OR REPLACE FUNCTION accounts_dep.month_first_closing_take() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO accounts_dep.month_first_closing(year, month, closed_at)
  VALUES (NEW.year, NEW.month, NEW.closed_at)
  ON CONFLICT DO NOTHING;
  IF FOUND THEN
    INSERT INTO accounts_dep.month_pay_at_closing(year, month, w_id, pay)
    SELECT NEW.year, NEW.month, p.w_id, p.pay FROM accounts_dep.month_pay(NEW.year, NEW.month) p;
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS month_first_closing_take ON accounts_dep.closed_month;
CREATE TRIGGER month_first_closing_take AFTER INSERT ON accounts_dep.closed_month
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.month_first_closing_take();

-- Months closed before the history existed: nothing could change in them
-- while closed, so their pay now is their pay at closing.
INSERT INTO accounts_dep.month_pay_at_closing(year, month, w_id, pay)
SELECT c.year, c.month, p.w_id, p.pay
  FROM accounts_dep.closed_month c
  CROSS JOIN LATERAL accounts_dep.month_pay(c.year, c.month) p
 WHERE NOT EXISTS (SELECT FROM accounts_dep.month_first_closing f WHERE f.year = c.year AND f.month = c.month)
ON CONFLICT DO NOTHING;
INSERT INTO accounts_dep.month_first_closing(year, month, closed_at)
SELECT year, month, closed_at FROM accounts_dep.closed_month
ON CONFLICT DO NOTHING;
