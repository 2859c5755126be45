/*
 * Turns a site clock reading into the status bar label's short text and its tool tip, both built
 * by the static Text and Explanation so that they work without a label. Show sets the text only
 * when it differs and renews the tool tip on every reading. The offset and its margin are printed
 * with the same number of decimals, and the uncertainty picks that number.
 */
#include "item/SiteClockLabel.h"

#include <cstdlib>

namespace kelo::desktop {
namespace {

// Seconds with a sign and as many decimals as the uncertainty deserves.
QString Seconds(long long ms, bool withSign, int decimals) {
    // The magnitude is formatted alone and the sign is added in front, so -1500 ms with 1 decimal
    // gives "1.5" and then "-1.5"; zero gets "+".
    const QString number = QString::number(std::llabs(ms) / 1000.0, 'f', decimals);
    if (!withSign)
        return number;
    return (ms < 0 ? QStringLiteral("-") : QStringLiteral("+")) + number;
}

int DecimalsFor(const SiteClockReading& reading) {
    // Exact readings and margins under 50 ms show milliseconds; a margin of 300 ms gives 2
    // decimals ("+1.23 ±0.30"), and 500 ms or more gives 1.
    if (reading.exact || reading.uncertaintyMs < 50)
        return 3;
    return reading.uncertaintyMs < 500 ? 2 : 1;
}

} // namespace

SiteClockLabel::SiteClockLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("siteClock"));
    // A default reading gives the label its text before the first answer arrives.
    Show(SiteClockReading{});
}

void SiteClockLabel::Show(const SiteClockReading& reading) {
    const QString text = Text(reading);
    // Readings come often; the text is replaced only when it changed, so an unchanged label is not
    // repainted.
    if (text != this->text())
        setText(text);
    setToolTip(Explanation(reading));
}

QString SiteClockLabel::Text(const SiteClockReading& reading) {
    if (!reading.known)
        return QStringLiteral("ｻｲﾄ時計 未取得");
    const int decimals = DecimalsFor(reading);
    QString text = QStringLiteral("ｻｲﾄ時計 %1秒").arg(Seconds(reading.aheadOfMachineMs, true, decimals));
    // An exact reading has no ± part, since its text already shows milliseconds.
    if (!reading.exact)
        text += QStringLiteral(" ±%1秒").arg(Seconds(reading.uncertaintyMs, false, decimals));
    return text;
}

QString SiteClockLabel::Explanation(const SiteClockReading& reading) {
    if (!reading.known)
        return QStringLiteral("ｻｲﾄからまだ応答がありません。それまではPCの時計で数えます。");
    // The tool tip uses the unsigned offset and says the direction in words: a negative offset is
    // 遅れて, zero or more is 進んで.
    const QString ahead = QStringLiteral("ｻｲﾄの時計はPCの時計より%1秒%2います。")
                              .arg(Seconds(reading.aheadOfMachineMs, false, DecimalsFor(reading)),
                                   reading.aheadOfMachineMs < 0 ? QStringLiteral("遅れて") : QStringLiteral("進んで"));
    if (reading.exact)
        return ahead + QStringLiteral("ｻｲﾄが応答にﾐﾘ秒単位の時刻を付けているので、誤差は応答が届くまでの時間だけです。");
    // An inexact reading also tells how many Date answers narrowed the margin and how wide it now
    // is.
    return ahead + QStringLiteral("応答のDateﾍｯﾀﾞは秒単位なので、1回の応答では1秒の幅が残ります。"
                                  "秒の変わり目が違う時点に来た応答(これまで%1回)を重ねて、幅を±%2秒まで狭めました。"
                                  "予約入札と残り時間はこのｻｲﾄ時計で数えます。")
                       .arg(reading.dateAnswers)
                       .arg(Seconds(reading.uncertaintyMs, false, DecimalsFor(reading)));
}

} // namespace kelo::desktop
