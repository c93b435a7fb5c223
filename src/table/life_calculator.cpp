/*
 * Implements the life-point calculator's adding machine and the three buttons that apply its
 * display to the player's life points. Every change to the display, Sign or Storage passes through
 * update, which filters the display and emits changed only when something differs.
 * calculatorNumber reads the display into a 32-bit value, holding overlong numbers at the ends of
 * that range. The apply functions then clamp the resulting total with clampLifePoints before
 * handing it to setLifePoints.
 */
#include "life_calculator.h"

#include "base/duel_state.h"
#include "table/duel_actions.h"
#include "table/table_play.h"

#include <algorithm>
#include <limits>

namespace tavlora {

namespace {

// Clamps to the 32-bit range; 5,000,000,000 becomes 2,147,483,647.
qint32 held32(qint64 value)
{
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

} // namespace

QString filterCalculatorDisplay(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    // "12a-3" keeps "12-3"; calculatorNumber later refuses it, since the "-" follows digits.
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'-')
            kept.append(c);
    }
    return kept;
}

std::optional<qint32> calculatorNumber(const QString &display)
{
    const bool negative = display.startsWith(u'-');
    const QStringView digits = QStringView(display).mid(negative ? 1 : 0);
    if (digits.isEmpty())
        return std::nullopt;
    // Held just past the 32-bit range while reading, so a display of any length cannot overflow.
    constexpr qint64 Cap = qint64(std::numeric_limits<qint32>::max()) + 2;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Digits of "-99999999999" stop growing at Cap = 2,147,483,649; negated, that is
        // -2,147,483,649, which held32 brings to -2,147,483,648.
        value = std::min(value * 10 + (c.unicode() - u'0'), Cap);
    }
    return held32(negative ? -value : value);
}

LifeCalculator::LifeCalculator(QObject *parent)
    : QObject(parent)
{}

void LifeCalculator::update(const QString &display, const QString &sign, qint32 storage)
{
    const QString filtered = filterCalculatorDisplay(display);
    // Nothing is emitted when the filtered result matches the current state, so typing a letter
    // into the display changes nothing.
    if (filtered == m_display && sign == m_sign && storage == m_storage)
        return;
    m_display = filtered;
    m_sign = sign;
    m_storage = storage;
    emit changed();
}

void LifeCalculator::setDisplay(const QString &text)
{
    update(text, m_sign, m_storage);
}

void LifeCalculator::PressKey(int digit)
{
    if (digit >= 0 && digit <= 9)
        setDisplay(m_display + QString::number(digit));
}

void LifeCalculator::pressDoubleZero()
{
    setDisplay(m_display + QStringLiteral("00"));
}

void LifeCalculator::backspace()
{
    // An empty display is chopped by 0, which leaves it empty.
    setDisplay(m_display.chopped(m_display.isEmpty() ? 0 : 1));
}

void LifeCalculator::chooseOperation(const QString &sign)
{
    // With "250" displayed, "-" stores 250, clears the display and sets Sign to "-"; a display of
    // "-" alone stores 0.
    update(QString(), sign, calculatorNumber(m_display).value_or(0));
    pressEquals(); // the display is empty, so this does nothing
}

void LifeCalculator::pressPlus()
{
    chooseOperation(QStringLiteral("+"));
}

void LifeCalculator::pressMinus()
{
    chooseOperation(QStringLiteral("-"));
}

void LifeCalculator::pressEquals()
{
    const std::optional<qint32> number = calculatorNumber(m_display);
    // Right after an operation is chosen on an empty display, Storage is 0 and "=" leaves
    // everything as it is.
    if (m_storage == 0 || !number)
        return;
    // Held within Storage's 32 bits, so repeating "=" can never overflow.
    const qint64 result =
        m_sign == u'-' ? qint64(m_storage) - *number : qint64(*number) + m_storage;
    setDisplay(QString::number(held32(result)));
}

void LifeCalculator::clear()
{
    update(QString(), QString(), 0);
}

bool LifeCalculator::typeKey(QChar key)
{
    // Each recognised key goes through its button's method, so the same filtering and change
    // signal apply.
    if (key == u'\b')
        backspace();
    else if (key == u'+')
        pressPlus();
    else if (key == u'-')
        pressMinus();
    else if (key >= u'0' && key <= u'9')
        PressKey(key.unicode() - u'0');
    else
        return false;
    return true;
}

namespace {

// The line names the change as the display shows it, so adding "-500" reads " gains -500".
void changeByAnswer(TablePlay &play, const QString &display, bool subtract)
{
    const std::optional<qint32> answer = calculatorNumber(display);
    if (!answer)
        return;
    // The sum is taken in 64 bits before clamping; MyLP 8000 minus "3000" gives 5000 and logs "
    // loses 3000 LP (5000 LP)".
    const qint16 total =
        clampLifePoints(qint64(play.duel.MyLP()) + (subtract ? -qint64(*answer) : qint64(*answer)));
    setLifePoints(play, total,
                  (subtract ? QStringLiteral(" loses ") : QStringLiteral(" gains ")) + display +
                      QStringLiteral(" LP (") + QString::number(total) + QStringLiteral(" LP)"));
}

} // namespace

void subtractAnswerFromLifePoints(TablePlay &play, const QString &display)
{
    changeByAnswer(play, display, true);
}

void addAnswerToLifePoints(TablePlay &play, const QString &display)
{
    changeByAnswer(play, display, false);
}

void makeAnswerLifePoints(TablePlay &play, const QString &display)
{
    const std::optional<qint32> answer = calculatorNumber(display);
    if (!answer)
        return;
    // The display's number replaces MyLP outright, clamped the same way as the sums.
    const qint16 total = clampLifePoints(*answer);
    setLifePoints(play, total,
                  QStringLiteral(" LP is now ") + QString::number(total) + QStringLiteral(" LP"));
}

} // namespace tavlora
