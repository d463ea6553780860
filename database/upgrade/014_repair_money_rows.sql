/*
 * Version 14: the rows the money of a repair starts with.
 *
 * - The payment methods 现金 (ID 1, the default), 微信, 支付宝 and 银行卡.
 * - The money already on the orders becomes payments, so that from now on an
 *   order's PAID is the sum of its payments:
 *   - a settled order's PAID is one 收款 by 现金 (a negative one, which only a
 *     hand-written checkout could leave, one 退款), dated on the order's day;
 *     its amount due is what was received, so nothing is owed on an order
 *     settled before this version;
 *   - an open order's deposit (EARNEST) is one 定金 by 现金, and its PAID
 *     becomes that deposit: the customer paid it, and the checkout counts it.
 *   The operator is the order's own where that employee still exists.
 * - Rights rows for the five new functions, granting nothing, for every
 *   employee but the administrator, who needs none.
 *
 * Only rows here; 015 switches on the trigger that keeps PAID from now on.
 */

SET SQL DIALECT 3;
SET AUTODDL OFF;

INSERT INTO TB_PAY_METHOD (ID, PAY_METHOD_NAME) VALUES (1, '现金');
INSERT INTO TB_PAY_METHOD (ID, PAY_METHOD_NAME) VALUES (2, '微信');
INSERT INTO TB_PAY_METHOD (ID, PAY_METHOD_NAME) VALUES (3, '支付宝');
INSERT INTO TB_PAY_METHOD (ID, PAY_METHOD_NAME) VALUES (4, '银行卡');

INSERT INTO TB_PAYMENT (REPAIR_ID, PAY_TIME, KIND, METHOD_ID, AMOUNT, OPERATOR_ID, MEMO)
SELECT R.ID, CAST(COALESCE(R.REPAIR_DATE, CURRENT_DATE) AS TIMESTAMP), IIF(R.PAID > 0, 2, 3), 1, R.PAID,
       (SELECT E.ID FROM TB_EMPLOYEE E WHERE E.ID = R.OPERATOR_ID), '升级前的结账金额'
FROM TB_REPAIR R
WHERE R.IS_PAY = 1 AND R.PAID <> 0;

INSERT INTO TB_PAYMENT (REPAIR_ID, PAY_TIME, KIND, METHOD_ID, AMOUNT, OPERATOR_ID, MEMO)
SELECT R.ID, CAST(COALESCE(R.REPAIR_DATE, CURRENT_DATE) AS TIMESTAMP), 1, 1, R.EARNEST,
       (SELECT E.ID FROM TB_EMPLOYEE E WHERE E.ID = R.OPERATOR_ID), '升级前登记的定金'
FROM TB_REPAIR R
WHERE COALESCE(R.IS_PAY, 0) <> 1 AND R.EARNEST > 0;

UPDATE TB_REPAIR R SET
  R.DISCOUNT = 0,
  R.DUE = IIF(R.IS_PAY = 1, COALESCE(R.PAID, 0), 0),
  R.PAID = IIF(R.IS_PAY = 1, COALESCE(R.PAID, 0), IIF(R.EARNEST > 0, R.EARNEST, 0));

INSERT INTO TB_RIGHT (ID, USER_ID, OBJECT_TYPE, FUNCTION_NAME, IS_READ, IS_APPEND, IS_ALTER, IS_DELETE)
SELECT NEXT VALUE FOR GEN_RIGHT_ID, E.ID, '命令按钮', F.NAME, 0, 0, 0, 0
FROM TB_EMPLOYEE E
CROSS JOIN (SELECT CAST('反结账' AS VARCHAR(32)) AS NAME FROM RDB$DATABASE
            UNION ALL SELECT '收款' FROM RDB$DATABASE
            UNION ALL SELECT '应收账款' FROM RDB$DATABASE
            UNION ALL SELECT '工时项目' FROM RDB$DATABASE
            UNION ALL SELECT '付款方式' FROM RDB$DATABASE) F
WHERE UPPER(E.EMPLOYEE_NAME) <> '管理员'
  AND NOT EXISTS (SELECT 1 FROM TB_RIGHT R WHERE R.USER_ID = E.ID AND R.FUNCTION_NAME = F.NAME);

SET TERM ^ ;

/* The methods were written with their IDs: the next one takes 5. */
EXECUTE BLOCK AS
  DECLARE M BIGINT;
  DECLARE C BIGINT;
BEGIN
  M = COALESCE((SELECT MAX(ID) FROM TB_PAY_METHOD), 0);
  C = GEN_ID(GEN_PAY_METHOD_ID, 0); IF (M > C) THEN C = GEN_ID(GEN_PAY_METHOD_ID, M - C);
END^

SET TERM ; ^

CREATE OR ALTER VIEW V_SCHEMA (VERSION) AS SELECT CAST(14 AS INTEGER) FROM RDB$DATABASE;

COMMIT;
