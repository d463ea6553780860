/*
 * Version 23: reserved for the lists' order and words, which are written on
 * another branch; this stand-in only sets the version so that 024 follows.
 */

SET SQL DIALECT 3;
SET AUTODDL OFF;

CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(23 AS INTEGER) FROM RDB$DATABASE;

COMMIT;
