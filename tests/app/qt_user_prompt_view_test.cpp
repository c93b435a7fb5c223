/*
 * Checks that QtUserPrompt shows its text as plain text in each kind of dialog, so markup such as
 * a link never renders. Each prompt call blocks in a modal dialog. So before each call,
 * watchNextDialog queues a zero-delay timer that fires inside the dialog's event loop, records the
 * labels carrying the markup string with their formats, then answers the dialog. expectPlain then
 * requires that the dialog opened and that exactly one such label was plain.
 */
#include "app/qt_user_prompt.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tavlora;

namespace {

// A deck entry or a peer's name that would be a link if rendered as markup.
const QString Markup = QStringLiteral("<a href=\"file:///etc/passwd\">Ann</a> <b>wins</b>");

struct SeenDialog {
    bool opened = false;
    QStringList labelTexts;        // the labels that show the text
    QList<Qt::TextFormat> formats; // their formats
};

// Looks at the dialog the next call opens, then closes it through answer.
SeenDialog &watchNextDialog(SeenDialog &seen, const std::function<void(QDialog &)> &answer)
{
    // The zero-delay timer fires once the dialog's modal loop is running, so the dialog exists by
    // then. seen is captured by reference and must outlive the call.
    QTimer::singleShot(0, [&seen, answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // With no modal dialog, opened stays false and expectPlain fails.
        if (!dialog)
            return;
        seen.opened = true;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            // Matching the exact text picks out the label showing the prompt's text among the
            // dialog's other labels.
            if (label->text() == Markup) {
                seen.labelTexts.append(label->text());
                seen.formats.append(label->textFormat());
            }
        }
        answer(*dialog);
    });
    return seen;
}

void expectPlain(const SeenDialog &seen, const char *what)
{
    ASSERT_TRUE(seen.opened) << what;
    ASSERT_EQ(seen.labelTexts.size(), 1) << what;
    EXPECT_EQ(seen.formats.front(), Qt::PlainText) << what;
}

} // namespace

TEST(QtUserPrompt, ShowsMessagesQuestionsAndInputBoxesAsPlainText)
{
    QtUserPrompt prompt;

    SeenDialog message;
    watchNextDialog(message, [](QDialog &dialog) { dialog.accept(); });
    prompt.showMessage(Markup, QStringLiteral("Tavlora"));
    expectPlain(message, "message");

    for (const auto &[button, answer] :
         {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        SeenDialog question;
        // Captured by a copy of its own: clang before 16 cannot capture a structured binding.
        watchNextDialog(question, [which = button](QDialog &dialog) {
            // Clicks the scripted button, so askYesNo must map Yes to true and No to false.
            static_cast<QMessageBox &>(dialog).button(which)->click();
        });
        EXPECT_EQ(prompt.askYesNo(Markup, QStringLiteral("Tavlora")), answer);
        expectPlain(question, "question");
    }

    SeenDialog input;
    watchNextDialog(input, [](QDialog &dialog) {
        QLineEdit *line = dialog.findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        // The default value is shown in the box before the user types.
        EXPECT_EQ(line->text(), QStringLiteral("Newbie"));
        line->setText(QStringLiteral("Ann"));
        dialog.accept();
    });
    EXPECT_EQ(prompt.askText(Markup, QStringLiteral("Name"), QStringLiteral("Newbie")),
              std::optional<QString>(QStringLiteral("Ann")));
    expectPlain(input, "input");

    SeenDialog cancelled;
    watchNextDialog(cancelled, [](QDialog &dialog) { dialog.reject(); });
    // Rejecting the dialog must give no value at all, not an empty string.
    EXPECT_EQ(prompt.askText(Markup, QStringLiteral("Name"), QString()), std::nullopt);
}
