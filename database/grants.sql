-- The rights of the workstations' own database user, from the one list below of the tables
-- it may not simply write. Every other table it reads and writes row by row; it reads every
-- view, runs every procedure and function, takes numbers from every generator and raises every
-- exception; nothing that changes the schema or the users.
--
--   table                 the user may   written by
--   TB_PAYMENT            SELECT         SP_PAYMENT_ADD, SP_UD_REPAIR (deposits)
--   TB_REPAIR_REVERSAL    SELECT         SP_REVERSAL_ADD
--   TB_SALES_VOID         SELECT         SP_SALES_VOID_ADD
--   TB_SALES_RETURN       SELECT         SP_SALES_RETURN_ADD
--   TB_STORAGE_VOID       SELECT         SP_STORAGE_VOID_ADD
--   TB_SUPPLIER_RETURN    SELECT         SP_SUPPLIER_RETURN_ADD
--   TB_RIGHT              SELECT         SP_RIGHT_SET, SP_DEL_EMPLOYEE
--   TB_EMPLOYEE           SELECT         SP_UD_EMPLOYEE, SP_DEL_EMPLOYEE (PW is always empty)
--   TB_SERVER_STATE       SELECT         Haskett, as SYSDBA (WriteServerState)
--   TB_OPLOG              INSERT         read through V_OPLOG, which needs 操作日志
--   TB_PASSWORD           nothing        SP_LOGIN, SP_PASSWORD_OWN, SP_PASSWORD_RESET, SP_UD_EMPLOYEE
--   TB_SESSION            nothing        SP_LOGIN, SP_LOGOUT, SP_SESSION_*
--   TB_LOGIN_FAIL         nothing        SP_LOGIN
--
-- The procedures, triggers and views that use a table of the list get every right on it
-- (their own, found in RDB$DEPENDENCIES), so a desk writes there only through them and their
-- checks. Rights the user held before on a table of the list are taken back.
-- The objects are read from the database itself, so running this again after an upgrade
-- covers what the upgrade added; granting a right held already changes nothing.
-- One statement; its one parameter is the user's name (upper case, as Firebird keeps it).
-- Haskett runs it as SYSDBA at start and after a restore.
EXECUTE BLOCK (GRANTEE VARCHAR(63) CHARACTER SET UNICODE_FSS = ?)
AS
  DECLARE NAME VARCHAR(63) CHARACTER SET UNICODE_FSS;
  DECLARE WHO VARCHAR(140) CHARACTER SET UNICODE_FSS;
  DECLARE ALLOWED VARCHAR(40) CHARACTER SET UNICODE_FSS;
  DECLARE OBJ VARCHAR(63) CHARACTER SET UNICODE_FSS;
  DECLARE KIND VARCHAR(16) CHARACTER SET UNICODE_FSS;
BEGIN
  WHO = '"' || REPLACE(TRIM(GRANTEE), '"', '""') || '"';
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL
      INTO NAME DO
  BEGIN
    ALLOWED = CASE
      WHEN NAME IN ('TB_PAYMENT', 'TB_REPAIR_REVERSAL', 'TB_SALES_VOID', 'TB_SALES_RETURN', 'TB_STORAGE_VOID',
                    'TB_SUPPLIER_RETURN', 'TB_RIGHT', 'TB_EMPLOYEE', 'TB_SERVER_STATE') THEN 'SELECT'
      WHEN NAME = 'TB_OPLOG' THEN 'INSERT'
      WHEN NAME IN ('TB_PASSWORD', 'TB_SESSION', 'TB_LOGIN_FAIL') THEN ''
      ELSE 'SELECT, INSERT, UPDATE, DELETE' END;
    IF (ALLOWED <> 'SELECT, INSERT, UPDATE, DELETE') THEN
    BEGIN
      EXECUTE STATEMENT 'REVOKE ALL ON "' || REPLACE(NAME, '"', '""') || '" FROM USER ' || WHO;
      FOR SELECT DISTINCT TRIM(D.RDB$DEPENDENT_NAME), D.RDB$DEPENDENT_TYPE FROM RDB$DEPENDENCIES D
          WHERE D.RDB$DEPENDED_ON_NAME = :NAME AND D.RDB$DEPENDED_ON_TYPE = 0
            AND D.RDB$DEPENDENT_TYPE IN (1, 2, 5)
          INTO OBJ, KIND DO
        EXECUTE STATEMENT 'GRANT ALL ON "' || REPLACE(NAME, '"', '""') || '" TO ' ||
          DECODE(KIND, 1, 'VIEW', 2, 'TRIGGER', 'PROCEDURE') || ' "' || REPLACE(OBJ, '"', '""') || '"';
    END
    IF (ALLOWED <> '') THEN
      EXECUTE STATEMENT 'GRANT ' || ALLOWED || ' ON TABLE "' || REPLACE(NAME, '"', '""') || '" TO USER ' || WHO;
  END
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL
      INTO NAME DO
    EXECUTE STATEMENT 'GRANT SELECT ON TABLE "' || REPLACE(NAME, '"', '""') || '" TO USER ' || WHO;
  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL
      INTO NAME DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || REPLACE(NAME, '"', '""') || '" TO USER ' || WHO;
  FOR SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL
      INTO NAME DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || REPLACE(NAME, '"', '""') || '" TO USER ' || WHO;
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO NAME DO
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || REPLACE(NAME, '"', '""') || '" TO USER ' || WHO;
  FOR SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO NAME DO
    EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || REPLACE(NAME, '"', '""') || '" TO USER ' || WHO;
END
