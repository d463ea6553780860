/*
 * Version 22: reserved for the widening of the owner's name, which is written
 * on another branch; this stand-in only sets the version so that 024 follows.
 */

SET SQL DIALECT 3;
SET AUTODDL OFF;

CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(22 AS INTEGER) FROM RDB$DATABASE;

COMMIT;
