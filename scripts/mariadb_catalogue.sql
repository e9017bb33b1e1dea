-- The catalogue database "zolk" as the SQL catalogue back ends read and write it: the source
-- hierarchy with its data keys, and one row per archived header/data file pair (hd_entries) or
-- MUBE description file (m_entries). Times are year, day of year and milliseconds of day.
-- Safe to run again: nothing that exists is changed.
CREATE DATABASE IF NOT EXISTS zolk;

CREATE TABLE IF NOT EXISTS zolk.hierarchy (
  data_key   INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  project    VARCHAR(255),
  mission    VARCHAR(255),
  experiment VARCHAR(255),
  instrument VARCHAR(255),
  virtual    VARCHAR(255)
);

CREATE TABLE IF NOT EXISTS zolk.hd_entries (
  data_key      INT UNSIGNED NOT NULL,
  b_yr          SMALLINT NOT NULL,
  b_day         SMALLINT NOT NULL,
  b_msec        INT NOT NULL,
  e_yr          SMALLINT NOT NULL,
  e_day         SMALLINT NOT NULL,
  e_msec        INT NOT NULL,
  size          INT UNSIGNED,
  archive_label VARCHAR(255),
  archive_date  DATETIME,
  PRIMARY KEY (data_key, b_yr, b_day, b_msec)
);

CREATE TABLE IF NOT EXISTS zolk.m_entries LIKE zolk.hd_entries;
