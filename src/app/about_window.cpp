/*
 * Builds the About window: a plain-text, selectable label with the version, the Qt versions and
 * the library licences, above an OK button that closes it.
 */
#include "app/about_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlora {

QString AboutWindow::text()
{
    // TAVLORA_VERSION is pasted into the literal at compile time, while qVersion() reports the Qt
    // loaded at run time, so the two Qt versions shown can differ.
    return QStringLiteral("Tavlora\nVersion " TAVLORA_VERSION "\n\n") +
           QStringLiteral("Built with Qt %1, running on Qt %2.\n\n")
               .arg(QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion())) +
           QStringLiteral(
               "Tavlora uses these libraries under their licences:\n"
               "Qt (Core, GUI, Widgets, Network): GNU Lesser General Public License version 3.\n"
               "Qt Keychain: BSD License.\n"
               "Their sources are available from the Qt Project and from the Qt Keychain "
               "project.");
}

AboutWindow::AboutWindow(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About Tavlora"));
    auto *label = new QLabel(text(), this);
    label->setObjectName(QStringLiteral("Label1"));
    // Plain text, so nothing in the version or licence strings is taken as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // About sixty average characters wide; with the fixed-size layout the window takes the wrapped
    // label's size and cannot be resized.
    label->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto *column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(ok, 0, Qt::AlignRight);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace tavlora
