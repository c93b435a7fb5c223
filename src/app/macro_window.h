#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;

namespace tavlora {

class AppContext;

// MacroWindow: edits the nine chat macros sent by F1..F9. It shows the macros each time it
// opens; Command1 saves them to the settings and the Chat menu's captions and closes the window.
class MacroWindow : public QWidget {
    Q_OBJECT
public:
    explicit MacroWindow(AppContext &ctx, QWidget *parent = nullptr);

    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    QList<QLineEdit *> m_texts;
};

} // namespace tavlora
