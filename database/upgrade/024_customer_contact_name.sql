/*
 * Version 24: the customers' address book names the customer as its contact.
 *
 * V_CONTACT_C showed the plate of the customer's latest order under 联系人; a
 * customer is a person (or a firm's driver) reached by name, so CONTACTOR is
 * the owner's name, as the suppliers' book shows its contact person. The
 * address still comes from the latest order.
 */

SET SQL DIALECT 3;
SET AUTODDL OFF;

CREATE OR ALTER VIEW V_CONTACT_C (
  ID, CONTACT_NAME, CONTACTOR, PHONE, ADDRESS
) AS
SELECT C.FIRST_ID, C.CAR_OWNER, C.CAR_OWNER, C.PHONE,
       COALESCE((SELECT FIRST 1 R.ADDRESS FROM TB_REPAIR R
                 WHERE R.CAR_OWNER = C.CAR_OWNER AND R.PHONE = C.PHONE ORDER BY R.ID DESC), '')
FROM TB_CUSTOMER C;

CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(24 AS INTEGER) FROM RDB$DATABASE;

COMMIT;
