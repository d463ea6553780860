#pragma once
// Amounts in Chinese capital numerals (大写金额), as a bill or an invoice writes them so that
// nobody can add a stroke to a figure.
#include <QString>
#include <QtGlobal>

// The amount of that many cents: 123450 → "壹仟贰佰叁拾肆元伍角整". Whole yuan and 角 without
// 分 end in 整, an amount below a yuan starts at its 角 or 分 ("伍角整", "柒分"), zeros inside
// are read once as 零 ("壹仟零伍元零柒分"), the groups are 万 and 亿; 0 is "零元整" and a
// negative amount starts with 负.
QString CapitalAmount(qint64 cents);
