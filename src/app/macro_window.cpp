/*
 * Edits the chat macros: one line edit per macro in a form labelled F1, F2 and on. Each
 * non-spontaneous show reloads captions and texts from the preferences; Save collects the texts in
 * row order, hands them to saveMacros and closes.
 */
#include "macro_window.h"

#include "app/app_context.h"
#include "base/language_captions_view.h"
#include "chat/chat_input.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace tavlora {

namespace {
constexpr LanguageCaption LanguageKeys[] = {{"title", nullptr}};
} // namespace

MacroWindow::MacroWindow(AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("MacroWindow"));
    setWindowTitle(QStringLiteral("Edit Macros"));
    auto *layout = new QFormLayout(this);
    for (int i = 0; i < ChatLimits::MacroCount; ++i) {
        auto *text = new QLineEdit(this);
        // Object names count from 0 while the labels count from F1.
        text->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        // Wide enough for about fifty average characters.
        text->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
        layout->addRow(QStringLiteral("F%1").arg(i + 1), text);
        m_texts.append(text);
    }
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("Command1"));
    layout->addRow(save);
    connect(save, &QPushButton::clicked, this, &MacroWindow::save);
}

void MacroWindow::showEvent(QShowEvent *event)
{
    // Window-system shows, such as a restore, are skipped so unsaved edits survive; only a show
    // from the program reloads.
    if (!event->spontaneous()) {
        applyLanguageCaptions(*this, m_ctx.preferences.LanguageName, QStringLiteral("macrowindow"),
                              LanguageKeys);
        for (int i = 0; i < m_texts.size(); ++i)
            m_texts[i]->setText(m_ctx.preferences.Macros.value(i));
    }
    QWidget::showEvent(event);
}

void MacroWindow::save()
{
    QStringList texts;
    for (const QLineEdit *text : m_texts)
        texts.append(text->text());
    // Index i holds the macro for F(i + 1).
    saveMacros(m_ctx.settings, m_ctx.commands, m_ctx.preferences.Macros, texts);
    close();
}

} // namespace tavlora
