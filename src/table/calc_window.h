#pragma once

#include "table/life_calculator.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tavlora {

struct TablePlay;

// The window `calc`, "LP Calculator": a small adding machine whose three buttons apply its
// answer to the player's life points. Not modal; it deletes itself when closed, so each opening
// starts with a clear machine and the captions of the language file as it is then.
class CalcWindow : public QWidget {
    Q_OBJECT
public:
    // languageFile is the language file's path as the settings give it (section "calc").
    CalcWindow(TablePlay &play, const QString &languageFile, QWidget *parent = nullptr);

    // Appends the digit to the display, as its key does.
    void PressKey(int digit);

    const LifeCalculator &calculator() const { return m_calc; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void showCalculator();
    void displayEdited(const QString &text);

    TablePlay &m_play;
    LifeCalculator m_calc;
    QLineEdit *m_display = nullptr;
    QLabel *m_sign = nullptr;
};

} // namespace tavlora
