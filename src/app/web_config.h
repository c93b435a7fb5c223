#pragma once

#include <QString>
#include <QStringList>

namespace tavlora {

class UrlOpener;

// Addresses of the maker's web service and of the sites the welcome lines point to. Only page
// names and query keys are fixed by the program; the addresses themselves live here. The service
// gets the verification password, so it is reached over https unless configured otherwise.
struct WebConfig {
    QString serviceBase = QStringLiteral("https://www.tavlora.example/");
    QString newsSite = QStringLiteral("https://www.tavlora.example/news/");
    QStringList strategySites = {QStringLiteral("http://www.kestrith-tactics.example/"),
                                 QStringLiteral("http://www.duelistsden.example/"),
                                 QStringLiteral("http://www.deckforge.example/")};
    QString rankingCounter = QStringLiteral("http://www.cardtoplist.example/in.php?site=tavlora");

    QString page(const QString &name) const { return serviceBase + name; }
};

// Opens a web address in the browser: trimmed, commas removed, "http://" put in front unless it
// starts with http:// or https:// (any case). Nothing but http and https is ever opened: a chat
// line can carry any markup. Without an opener nothing opens.
void openWebAddress(UrlOpener *urls, const QString &address);

} // namespace tavlora
