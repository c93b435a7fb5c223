/*
 * Builds and runs the LP Calculator window: a sign label and an editable display over a keypad
 * grid, three buttons that hand the machine's display text to the life-point functions, and a
 * wrapped warning. Digit keys, operation keys, the display and typed keys all feed the
 * LifeCalculator member. The machine's changed signal is the path back, rewriting the display and
 * sign. Language captions are applied after buildControls, once the named controls exist.
 */
#include "calc_window.h"

#include "base/language_captions_view.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlora {

namespace {

// The captions the language file's section "calc" replaces.
constexpr LanguageCaption LanguageKeys[] = {
    {"title", nullptr},         {"command10", "Command10"}, {"command11", "Command11"},
    {"command12", "Command12"}, {"label2", "Label2"},
};

// Keys are 36 pixels tall and at least 36 wide; the grid widens them beyond that.
constexpr int KeySize = 36;

// Makes one keypad button whose horizontal size hint is ignored, so the grid column sets its width
// rather than the caption's length.
QPushButton *key(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // The keys share the window's width, set by the longest apply button's caption.
    button->setFixedHeight(KeySize);
    button->setMinimumWidth(KeySize);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The changed connection is made after buildControls, so showCalculator only ever sees a built
// display and sign.
CalcWindow::CalcWindow(TablePlay &play, const QString &languageFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_play(play)
{
    setObjectName(QStringLiteral("calc"));
    // Deleted when closed, so a window is never reopened with old state.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("LP Calculator"));
    buildControls();
    applyLanguageCaptions(*this, languageFile, QStringLiteral("calc"), LanguageKeys);
    connect(&m_calc, &LifeCalculator::changed, this, &CalcWindow::showCalculator);
}

void CalcWindow::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    // SetFixedSize holds the window at the layout's size hint, so the user cannot resize it and it
    // follows its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *top = new QHBoxLayout;
    m_sign = new QLabel(this);
    m_sign->setObjectName(QStringLiteral("Label1"));
    m_sign->setFixedWidth(16);
    m_sign->setAlignment(Qt::AlignCenter);
    m_display = new QLineEdit(this);
    m_display->setObjectName(QStringLiteral("Text1"));
    m_display->setAlignment(Qt::AlignRight);
    // The display takes the keypad's width instead of asking for room for twenty characters.
    m_display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The display font is 1.4 times the default, so 9 pt becomes 12.6 pt, and the sign shares it
    // to match the digits.
    QFont big = m_display->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    m_display->setFont(big);
    m_sign->setFont(big);
    // Every text change, whether typed or written by showCalculator, reaches displayEdited.
    connect(m_display, &QLineEdit::textChanged, this, &CalcWindow::displayEdited);
    top->addWidget(m_sign);
    top->addWidget(m_display);
    layout->addLayout(top);

    // An adding machine's keypad: 7 8 9 on top, the operations down the right, "=" wide below.
    auto *pad = new QGridLayout;
    pad->setSpacing(4);
    // Digit d from 1 to 9 goes to row 2 - (d - 1) / 3 and column (d - 1) % 3, so 7 lands at row 0,
    // column 0, 5 at row 1, column 1, and 3 at row 2, column 2. 0 takes row 3, column 0.
    for (int digit = 0; digit <= 9; ++digit) {
        QPushButton *button =
            key(this, QStringLiteral("Command1(%1)").arg(digit), QString::number(digit));
        // The filter lets a focused digit key take typed input as well as clicks.
        connect(button, &QPushButton::clicked, this, [this, digit] { PressKey(digit); });
        button->installEventFilter(this);
        if (digit == 0)
            pad->addWidget(button, 3, 0);
        else
            pad->addWidget(button, 2 - (digit - 1) / 3, (digit - 1) % 3);
    }
    // Operation keys connect straight to a LifeCalculator member, so their results reach the
    // window only through the changed signal. 00 sits at row 3, column 1, C, - and + run down
    // column 3 from row 0, and = spans columns 2 and 3 of row 3.
    const auto operation = [&](const char *name, const char *caption, int row, int column,
                               void (LifeCalculator::*press)(), int columns = 1) {
        QPushButton *button = key(this, QString::fromLatin1(name), QString::fromLatin1(caption));
        connect(button, &QPushButton::clicked, &m_calc, press);
        pad->addWidget(button, row, column, 1, columns);
    };
    operation("Command00", "00", 3, 1, &LifeCalculator::pressDoubleZero);
    operation("Command5", "C", 0, 3, &LifeCalculator::clear);
    operation("Command3", "-", 1, 3, &LifeCalculator::pressMinus);
    operation("Command2", "+", 2, 3, &LifeCalculator::pressPlus);
    operation("Command4", "=", 3, 2, &LifeCalculator::pressEquals, 2);
    layout->addLayout(pad);

    // This is the widest size hint among the apply buttons, measured with the captions given here.
    // It fixes the warning's width and, through the layout, the keypad's.
    int width = 0;
    const auto apply = [&](const char *name, const char *caption,
                           void (*change)(TablePlay &, const QString &)) {
        auto *button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        width = std::max(width, button->sizeHint().width());
        // Each apply button reads the machine's display at click time, not when it was built.
        connect(button, &QPushButton::clicked, this,
                [this, change] { change(m_play, m_calc.display()); });
        layout->addWidget(button);
    };
    apply("Command12", "Add the answer to my LP", &addAnswerToLifePoints);
    apply("Command11", "Make the answer my LP", &makeAnswerLifePoints);
    apply("Command10", "Subtract answer from my LP", &subtractAnswerFromLifePoints);

    auto *warning = new QLabel(QStringLiteral("Beware of the math rules reguarding addtion and "
                                              "subtraction of negitive numbers. When using the "
                                              "buttons above"),
                               this);
    warning->setObjectName(QStringLiteral("Label2"));
    warning->setWordWrap(true);
    // The warning wraps within the apply buttons' width instead of widening the window to fit the
    // whole sentence.
    warning->setFixedWidth(width);
    layout->addWidget(warning);
}

void CalcWindow::PressKey(int digit)
{
    m_calc.PressKey(digit);
}

// The display is written only when it differs, so text the machine kept as typed is not set again.
void CalcWindow::showCalculator()
{
    if (m_display->text() != m_calc.display())
        m_display->setText(m_calc.display());
    m_sign->setText(m_calc.Sign());
}

void CalcWindow::displayEdited(const QString &text)
{
    // Typing into the display goes through the machine's filter; what it keeps is shown with the
    // cursor at the end, even when the filter left the machine's display as it was.
    m_calc.setDisplay(text);
    // Only an altered text is written back, and that write raises textChanged again, this time
    // with the machine's own text.
    if (text != m_calc.display())
        m_display->setText(m_calc.display());
    m_display->setCursorPosition(int(m_display->text().size()));
}

bool CalcWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only the digit keys watch the keyboard; anything they do not take (Tab, Space) works as
    // usual.
    if (event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        // Backspace is answered by typeKey alone, taken or not, and never reaches the base filter.
        if (press->key() == Qt::Key_Backspace)
            return m_calc.typeKey(u'\b');
        // Only single-character key text is offered, and a key the machine takes is swallowed so
        // the button does not also react to it.
        if (press->text().size() == 1 && m_calc.typeKey(press->text().front()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavlora
