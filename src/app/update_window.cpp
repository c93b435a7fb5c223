#include "app/update_window.h"

#include "app/app_context.h"
#include "base/language_captions_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tavlora {

namespace {

constexpr LanguageCaption UpdateCaptions[] = {
    {"title", nullptr},
    {"Label1", "Label1"},
    {"check1", "Check1"},
};

const QString NoNews = QStringLiteral("No news could be loaded.");

// The resource path of a picture among the program's bundled data, or empty for any other
// address.
QString bundledPicture(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource || name.scheme() != u"qrc")
        return QString();
    const QString path = QStringLiteral(":") + QDir::cleanPath(name.path());
    return path.startsWith(QStringLiteral(":/bundled/")) ? path : QString();
}

// The news comes from the web, and a page may name a local file as a picture or a style sheet: a
// device that never ends, or a network share that hands over the user's credentials. Nothing it
// names is loaded but the program's own bundled pictures.
class NewsBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        QFile bundled(bundledPicture(type, name));
        if (!bundled.fileName().isEmpty() && bundled.open(QIODevice::ReadOnly))
            return bundled.readAll();
        // Something, never null: on a null answer the document reads a file of that name itself,
        // and on a picture that does not load the picture handler does.
        if (type == QTextDocument::ImageResource)
            return noPicture();
        return QByteArray();
    }

private:
    static QImage noPicture()
    {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

} // namespace

UpdateWindow::UpdateWindow(AppContext &ctx, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Update"));
    setWindowTitle(QStringLiteral("Live Update"));
    auto *label = new QLabel(QStringLiteral("Information:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_browser = new NewsBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser1"));
    // Links leave for the user's own browser; the pages never navigate in here.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { openWebAddress(m_ctx.services.urls, url.toString()); });
    m_check1 = new QCheckBox(QStringLiteral("Dont Auto-Check for Updates Anymore"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));

    auto *column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(m_browser, 1);
    column->addWidget(m_check1);
    resize(520, 420);

    connect(&m_fetch, &PageFetch::loaded, this, &UpdateWindow::showPage);
    connect(&m_fetch, &PageFetch::failed, this, [this] {
        if (m_browser->document()->isEmpty())
            m_browser->setPlainText(NoNews);
    });
}

void UpdateWindow::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        applyLanguageCaptions(*this, m_ctx.preferences.LanguageName, QStringLiteral("update"),
                              UpdateCaptions);
        setWindowTitle(QStringLiteral("Checking for Updates.... Tavlora v" TAVLORA_VERSION));
        m_browser->clear();
        QFile local(m_ctx.programDir + QStringLiteral("/update.html"));
        if (local.open(QIODevice::ReadOnly))
            showPage(local.read(newsLimits.maxBytes));
        m_fetch.get(newsPageUrl(m_ctx.web, QStringLiteral(TAVLORA_VERSION)), newsLimits);
    }
    QWidget::showEvent(event);
}

void UpdateWindow::closeEvent(QCloseEvent *event)
{
    m_fetch.cancel();
    if (m_check1->isChecked())
        m_ctx.settings.WriteSetting(QStringLiteral("updateday"), QStringLiteral("33"));
    QWidget::closeEvent(event);
    emit deckEditorRequested();
}

void UpdateWindow::showPage(const QByteArray &html)
{
    m_browser->setHtml(QString::fromUtf8(html));
}

} // namespace tavlora
