SET client_min_messages = warning;

-- What a month's statements need on a database of many years, so that they
-- take the same time on ten years as on one. Written so that it can be
-- applied again (the run and benchmark commands apply it to the databases
-- they keep).

-- The average piece-rate calculation finds a month's average-piecework
-- records by their month and year columns (the update and its count).
CREATE INDEX IF NOT EXISTS fatigue_year_month_idx ON accounts_dep.fatigue (i_year, i_mnth, id_o);
