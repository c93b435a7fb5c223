#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tavlora {

struct TablePlay;

// The life-point calculator's adding machine (the window `calc` shows it): the display, the
// operation chosen last (Sign, "+" or "-", shown beside the display) and the number stored when
// it was chosen. It lives as long as its window.
class LifeCalculator : public QObject {
    Q_OBJECT
public:
    explicit LifeCalculator(QObject *parent = nullptr);

    const QString &display() const { return m_display; }
    const QString &Sign() const { return m_sign; }
    qint32 Storage() const { return m_storage; }

    // Whatever is put in the display keeps only its digits and "-", in order.
    void setDisplay(const QString &text);

    // A digit key: its digit is appended to the display (0..9; anything else is ignored).
    void PressKey(int digit);
    // The "00" key.
    void pressDoubleZero();
    // Removes the display's last character, if it has one.
    void backspace();
    // "+" and "-": the display (0 when empty or not a number) is stored, the display cleared and
    // the operation remembered for "=".
    void pressPlus();
    void pressMinus();
    // "=": display + Storage for "+", Storage - display for "-". Sign and Storage stay, so
    // pressing it again repeats the operation on the result. Nothing happens while Storage is 0
    // or the display is empty or not a number.
    void pressEquals();
    // "C": display, Sign and Storage back to their first state.
    void clear();

    // A key typed while a digit key has the focus: backspace ('\b'), "+", "-" and the digits act
    // as their keys; false, doing nothing, for any other character.
    bool typeKey(QChar key);

signals:
    // The display, Sign or Storage changed.
    void changed();

private:
    void chooseOperation(const QString &sign);
    void update(const QString &display, const QString &sign, qint32 storage);

    QString m_display;
    QString m_sign;
    qint32 m_storage = 0;
};

// The display's characters that can stand in it: the digits 0..9 and "-".
QString filterCalculatorDisplay(const QString &text);

// The number a display stands for: an optional "-" and at least one digit. Storage is 32-bit, so
// a longer number is held at the nearest end of that range rather than refused. Nothing for an
// empty display, "-" alone, or a "-" after digits.
std::optional<qint32> calculatorNumber(const QString &display);

// The three apply buttons. Each changes MyLP by the display's number, sends "nl~" with the new
// value and logs the change with the display's text as typed; a display that is not a number
// changes nothing. Results beyond the 16-bit range are clamped to its nearest end, as the LP menu
// items do, rather than refused: the player asked for a change in that direction.
// "Subtract answer from my LP": "<name> loses <display> LP (<total> LP)".
void subtractAnswerFromLifePoints(TablePlay &play, const QString &display);
// "Add the answer to my LP": "<name> gains <display> LP (<total> LP)".
void addAnswerToLifePoints(TablePlay &play, const QString &display);
// "Make the answer my LP": "<name> LP is now <total> LP".
void makeAnswerLifePoints(TablePlay &play, const QString &display);

} // namespace tavlora
