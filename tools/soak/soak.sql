-- What the load run's check needs in its database, beside the workshop's
-- schema: the keys the record tables had when the run started, and a note
-- of every row of a closed month that is written, whoever writes it.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS soak;

DROP TABLE IF EXISTS soak.base;
CREATE TABLE soak.base AS
  SELECT 'smena'::text AS tbl, coalesce(max(id), 0)::bigint AS max_id FROM accounts_dep.smena
  UNION ALL
  SELECT 'fatigue', coalesce(max(id), 0) FROM accounts_dep.fatigue;

CREATE TABLE IF NOT EXISTS soak.closed_writes (
  at     timestamptz NOT NULL DEFAULT clock_timestamp(),
  tbl    text NOT NULL,
  op     text NOT NULL,
  year   integer,
  month  integer,
  row_id integer
);
TRUNCATE soak.closed_writes;

-- The month of the row before and after the write; a closed one is noted.
-- Runs inside the writer's transaction, so it sees a closing that was
-- committed before the write's statement.
CREATE OR REPLACE FUNCTION soak.note_closed_write() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  j jsonb;
  d date;
  y integer;
  m integer;
BEGIN
  FOREACH j IN ARRAY ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END,
                           CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END] LOOP
    CONTINUE WHEN j IS NULL;
    IF TG_TABLE_NAME = 'h_tabel' THEN
      y := (j->>'year')::integer;
      m := (j->>'month')::integer;
    ELSE
      d := (j->>CASE TG_TABLE_NAME WHEN 'smena' THEN 'data' ELSE 'd_date' END)::date;
      y := extract(year FROM d);
      m := extract(month FROM d);
    END IF;
    IF EXISTS (SELECT 1 FROM accounts_dep.closed_month c WHERE c.year = y AND c.month = m) THEN
      INSERT INTO soak.closed_writes (tbl, op, year, month, row_id) VALUES (TG_TABLE_NAME, TG_OP, y, m, (j->>'id')::integer);
    END IF;
  END LOOP;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS soak_closed_write ON accounts_dep.smena;
CREATE TRIGGER soak_closed_write AFTER INSERT OR UPDATE OR DELETE ON accounts_dep.smena
  FOR EACH ROW EXECUTE FUNCTION soak.note_closed_write();
DROP TRIGGER IF EXISTS soak_closed_write ON accounts_dep.fatigue;
CREATE TRIGGER soak_closed_write AFTER INSERT OR UPDATE OR DELETE ON accounts_dep.fatigue
  FOR EACH ROW EXECUTE FUNCTION soak.note_closed_write();
DROP TRIGGER IF EXISTS soak_closed_write ON accounts_dep.h_tabel;
CREATE TRIGGER soak_closed_write AFTER INSERT OR UPDATE OR DELETE ON accounts_dep.h_tabel
  FOR EACH ROW EXECUTE FUNCTION soak.note_closed_write();
