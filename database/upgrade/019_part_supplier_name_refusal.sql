/*
 * Version 19: a part is known by its name and its 规格, a supplier by its name.
 * Saving a second part of the same name and 规格, or a second supplier of the
 * same name, made two records the lists could not tell apart, and stock and
 * bills went to either. The save procedures now refuse such a save (SUCESS = 0),
 * as SP_UD_EMPLOYEE refuses a name already in use; the workstation asks first
 * and names the record that has them. Records that are alike already stay as
 * they are: no unique index, which would fail on them.
 */

SET SQL DIALECT 3;
SET AUTODDL OFF;
SET TERM ^ ;

/* "No 规格" is stored as NULL (older rows may hold 0): both count as none. */
CREATE OR ALTER PROCEDURE SP_UD_COMMODITY (
  ID              INTEGER,
  COMMODITY_NAME  VARCHAR(32),
  UNIT_ID         INTEGER,
  STANDARD_ID     INTEGER
) RETURNS (SUCESS INTEGER)
AS
  DECLARE K INTEGER;
BEGIN
  SUCESS = 0;
  K = COALESCE(:ID, 0);
  IF (NOT EXISTS (SELECT 1 FROM TB_COMMODITY C
                  WHERE C.COMMODITY_NAME = :COMMODITY_NAME
                    AND COALESCE(C.STANDARD_ID, 0) = COALESCE(:STANDARD_ID, 0)
                    AND C.ID <> :K)) THEN
  BEGIN
    IF (K = 0) THEN
    BEGIN
      INSERT INTO TB_COMMODITY (COMMODITY_NAME, UNIT_ID, STANDARD_ID)
      VALUES (:COMMODITY_NAME, NULLIF(:UNIT_ID, 0), NULLIF(:STANDARD_ID, 0))
      RETURNING ID INTO :SUCESS;
      WHEN GDSCODE foreign_key DO SUCESS = 0;
    END
    ELSE
    BEGIN
      UPDATE TB_COMMODITY C SET
        C.COMMODITY_NAME = :COMMODITY_NAME,
        C.UNIT_ID        = NULLIF(:UNIT_ID, 0),
        C.STANDARD_ID    = NULLIF(:STANDARD_ID, 0)
      WHERE C.ID = :K;
      IF (ROW_COUNT > 0) THEN SUCESS = K;
      WHEN GDSCODE foreign_key DO SUCESS = 0;
    END
  END
  SUSPEND;
END^

CREATE OR ALTER PROCEDURE SP_UD_SUPPLIER (
  ID             INTEGER,
  SUPPLIER_NAME  VARCHAR(64),
  CONTACTOR      VARCHAR(16),
  MAIN_PRODUCT   VARCHAR(64),
  PHONE          VARCHAR(32),
  ADDRESS        VARCHAR(128),
  MEMO           VARCHAR(128)
) RETURNS (SUCESS INTEGER)
AS
  DECLARE K INTEGER;
BEGIN
  SUCESS = 0;
  K = COALESCE(:ID, 0);
  IF (NOT EXISTS (SELECT 1 FROM TB_SUPPLIER S
                  WHERE S.SUPPLIER_NAME = :SUPPLIER_NAME AND S.ID <> :K)) THEN
  BEGIN
    IF (K = 0) THEN
      INSERT INTO TB_SUPPLIER (SUPPLIER_NAME, CONTACTOR, MAIN_PRODUCT, PHONE, ADDRESS, MEMO)
      VALUES (:SUPPLIER_NAME, :CONTACTOR, :MAIN_PRODUCT, :PHONE, :ADDRESS, :MEMO)
      RETURNING ID INTO :SUCESS;
    ELSE
    BEGIN
      UPDATE TB_SUPPLIER S SET
        S.SUPPLIER_NAME = :SUPPLIER_NAME,
        S.CONTACTOR     = :CONTACTOR,
        S.MAIN_PRODUCT  = :MAIN_PRODUCT,
        S.PHONE         = :PHONE,
        S.ADDRESS       = :ADDRESS,
        S.MEMO          = :MEMO
      WHERE S.ID = :K;
      IF (ROW_COUNT > 0) THEN SUCESS = K;
    END
  END
  SUSPEND;
END^

SET TERM ; ^

CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(19 AS INTEGER) FROM RDB$DATABASE;

COMMIT;
