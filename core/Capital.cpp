#include "Capital.h"

namespace {

const QChar Digits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
const QChar Places[] = {QChar(), u'拾', u'佰', u'仟'};

// 1 to 9999: a zero between figures read once, zeros at the end not at all.
QString Group(quint64 n)
{
    QString out;
    bool zero = false;
    for (int place = 3; place >= 0; --place) {
        quint64 power = 1;
        for (int i = 0; i < place; ++i)
            power *= 10;
        const int d = int(n / power % 10);
        if (d == 0) {
            zero = !out.isEmpty();
            continue;
        }
        if (zero)
            out += Digits[0];
        zero = false;
        out += Digits[d];
        if (place > 0)
            out += Places[place];
    }
    return out;
}

// 1 and up. The part below a 万 or 亿 that does not fill it is joined by one 零:
// 100005 is 壹拾万零伍, 105000000 壹亿零伍佰万.
QString Whole(quint64 n)
{
    constexpr quint64 Yi = 100000000;
    constexpr quint64 Wan = 10000;
    if (n >= Yi) {
        const quint64 rest = n % Yi;
        QString out = Whole(n / Yi) + u'亿';
        if (rest == 0)
            return out;
        return out + (rest < Yi / 10 ? QString(Digits[0]) : QString()) + Whole(rest);
    }
    if (n >= Wan) {
        const quint64 rest = n % Wan;
        QString out = Group(n / Wan) + u'万';
        if (rest == 0)
            return out;
        return out + (rest < Wan / 10 ? QString(Digits[0]) : QString()) + Group(rest);
    }
    return Group(n);
}

}   // namespace

QString CapitalAmount(qint64 cents)
{
    // The magnitude as unsigned, so that even the most negative amount has one.
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    const quint64 yuan = magnitude / 100;
    const int jiao = int(magnitude / 10 % 10);
    const int fen = int(magnitude % 10);

    QString out = negative ? QStringLiteral("负") : QString();
    if (magnitude == 0)
        return QStringLiteral("零元整");
    if (yuan > 0)
        out += Whole(yuan) + u'元';
    if (jiao > 0)
        out += Digits[jiao] + QStringLiteral("角");
    else if (fen > 0 && yuan > 0)
        out += Digits[0];   // 元 and 分 with no 角 between: 壹仟零伍元零柒分
    if (fen > 0)
        out += Digits[fen] + QStringLiteral("分");
    else
        out += u'整';
    return out;
}
