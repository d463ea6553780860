/*
 * Version 18: the operation log.
 *
 * - TB_OPLOG: one row for every write that changes money, stock, rights,
 *   employees, passwords or settings, added by the program in the transaction
 *   that makes the change (a write that fails leaves none), and for each login
 *   and failed login. It names the employee (by ID, and by name as he was
 *   called then: an employee deleted later keeps his rows), the function, the
 *   action, the record and what changed, as text.
 *   The database itself stamps the time and the workstation's address: a row
 *   says when and from where it was written, whatever the program sent.
 * - Only ever inserted: a trigger refuses UPDATE and DELETE (the same rule,
 *   and the same way out for an upgrade script run by SYSDBA, as the money
 *   rows), and the workstations' database user gets INSERT and SELECT only.
 * - Rights rows for the two new functions 操作日志 and 库存结转, granting
 *   nothing, for every employee but the administrator: both are the
 *   administrator's until he grants them.
 */

SET SQL DIALECT 3;
SET AUTODDL OFF;

CREATE TABLE TB_OPLOG (
  ID              BIGINT NOT NULL PRIMARY KEY,
  LOG_TIME        TIMESTAMP NOT NULL,
  EMPLOYEE_ID     INTEGER,
  EMPLOYEE_NAME   VARCHAR(16),
  CLIENT_ADDRESS  VARCHAR(64),
  FUNCTION_NAME   VARCHAR(32) NOT NULL,
  ACTION_NAME     VARCHAR(16) NOT NULL,
  RECORD_KEY      VARCHAR(64),
  CHANGES         VARCHAR(4000)
);

CREATE SEQUENCE GEN_OPLOG_ID;

/* Newest first, whole or within a date range, and by employee or function. The key
   breaks ties of one moment, so that the list's order is read from the index as it is
   rather than sorted (a sort of a week's rows with their texts costs far more). */
CREATE DESCENDING INDEX IX_OPLOG_TIME ON TB_OPLOG (LOG_TIME, ID);
CREATE INDEX IX_OPLOG_EMPLOYEE ON TB_OPLOG (EMPLOYEE_ID, LOG_TIME);
CREATE INDEX IX_OPLOG_FUNCTION ON TB_OPLOG (FUNCTION_NAME, LOG_TIME);

CREATE EXCEPTION E_LOG_ROW_FIXED 'The operation log is never changed or deleted.';

SET TERM ^ ;

CREATE TRIGGER TB_OPLOG_BI FOR TB_OPLOG
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.ID = NEXT VALUE FOR GEN_OPLOG_ID;
  NEW.LOG_TIME = CURRENT_TIMESTAMP;
  NEW.CLIENT_ADDRESS = COALESCE(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), '本机');
END^

CREATE TRIGGER TB_OPLOG_FIXED FOR TB_OPLOG
ACTIVE BEFORE UPDATE OR DELETE POSITION 0
AS
BEGIN
  /* A context never set is NULL: it must count as "not an upgrade". */
  IF (CURRENT_USER <> 'SYSDBA'
      OR RDB$GET_CONTEXT('USER_TRANSACTION', 'SCHEMA_UPGRADE') IS DISTINCT FROM '1') THEN
    EXCEPTION E_LOG_ROW_FIXED;
END^

SET TERM ; ^

INSERT INTO TB_RIGHT (ID, USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, IS_DELETE)
SELECT NEXT VALUE FOR GEN_RIGHT_ID, E.ID, '命令按钮', F.NAME, 0, 0, 0, 0
FROM TB_EMPLOYEE E
CROSS JOIN (SELECT CAST('操作日志' AS VARCHAR(32)) AS NAME FROM RDB$DATABASE
            UNION ALL SELECT '库存结转' FROM RDB$DATABASE) F
WHERE UPPER(E.EMPLOYEE_NAME) <> '管理员'
  AND NOT EXISTS (SELECT 1 FROM TB_RIGHT R WHERE R.USER_ID = E.ID AND R.FUNCTION_NAME = F.NAME);

CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(18 AS INTEGER) FROM RDB$DATABASE;

COMMIT;
