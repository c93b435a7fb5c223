#pragma once

#include "app/web_service.h"

#include <QWidget>

class QCheckBox;
class QTextBrowser;

namespace tavlora {

class AppContext;

// Update: the local update.html, then this version's news page from the service, in a rich-text
// browser. Closing it opens the deck editor; "Dont Auto-Check for Updates Anymore" switches the
// daily check off.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWindow(AppContext &ctx, QWidget *mainWindow = nullptr);

    QTextBrowser *browser() const { return m_browser; }
    // How long and how large the news page may be.
    PageFetch::Limits newsLimits;

signals:
    void deckEditorRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPage(const QByteArray &html);

    AppContext &m_ctx;
    QTextBrowser *m_browser = nullptr;
    QCheckBox *m_check1 = nullptr;
    PageFetch m_fetch;
};

} // namespace tavlora
