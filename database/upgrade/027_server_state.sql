/*
 * Version 27: what the server tells the workstations.
 *
 * - TB_SERVER_STATE: one row per name, written by Haskett as SYSDBA (UPDATE OR
 *   INSERT, CHANGED its time) and read by the workstations at login.
 *   LAST_VERIFIED_BACKUP holds the ISO date and time (yyyy-MM-ddTHH:mm:ss) of
 *   the last backup that was restored and checked; DAMAGED what the server's
 *   check found wrong with the database, in Chinese, empty or absent while the
 *   database checked whole. The workstations' database user may only read it
 *   (database/grants.sql).
 */

SET SQL DIALECT 3;
SET AUTODDL OFF;

CREATE TABLE TB_SERVER_STATE (
  NAME     VARCHAR(40) NOT NULL PRIMARY KEY,
  VAL      VARCHAR(500),
  CHANGED  TIMESTAMP
);

CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(27 AS INTEGER) FROM RDB$DATABASE;

COMMIT;
