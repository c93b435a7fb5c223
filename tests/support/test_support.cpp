#include "test_support.h"

#include "app/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace tavlora::test {

void ScriptedPrompt::showMessage(const QString &text, const QString &caption)
{
    shown.push_back({QStringLiteral("message"), text, caption});
    if (onShown)
        onShown(shown.back());
}

bool ScriptedPrompt::askYesNo(const QString &text, const QString &caption)
{
    shown.push_back({QStringLiteral("question"), text, caption});
    if (onShown)
        onShown(shown.back());
    if (yesNoAnswers.empty())
        return true;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompt::askText(const QString &prompt, const QString &title,
                                               const QString &)
{
    shown.push_back({QStringLiteral("input"), prompt, title});
    if (textAnswers.empty())
        return std::nullopt;
    const QString answer = textAnswers.front();
    textAnswers.pop_front();
    if (answer.isNull())
        return std::nullopt;
    return answer;
}

QString ScriptedPrompt::openFileName(const QString &caption, const QString &startPath,
                                     const QString &)
{
    shown.push_back({QStringLiteral("open"), startPath, caption});
    if (fileAnswers.empty())
        return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedPrompt::saveFileName(const QString &caption, const QString &startPath,
                                     const QString &)
{
    shown.push_back({QStringLiteral("save"), startPath, caption});
    if (fileAnswers.empty())
        return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QStringList ScriptedPrompt::messages() const
{
    QStringList texts;
    for (const Shown &s : shown) {
        if (s.kind == u"message")
            texts.append(s.text);
    }
    return texts;
}

TestProgram::TestProgram()
{
    ctx = std::make_unique<AppContext>(dir.path(),
                                       AppContext::Services{&prompt, &clock, &random, &urls});
    ctx->user.UserName = QStringLiteral("Ann");
}

void TestProgram::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void TestProgram::copyFixture(const QString &name) const
{
    fillFromBundledData(QStringLiteral(TAVLORA_TEST_DATA) + u'/' + name, dir.path());
}

void TestProgram::copyBundledData() const
{
    fillFromBundledData(QStringLiteral(TAVLORA_BUNDLED_DATA), dir.path());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::unique_ptr<QTcpSocket> connectOpponent(AppContext &ctx)
{
    ctx.session.ports = SessionPorts{0, 0, 0};
    if (!ctx.session.listen())
        return nullptr;
    auto peer = std::make_unique<QTcpSocket>();
    peer->connectToHost(QHostAddress::LocalHost, ctx.session.opponentServerPort());
    if (!QTest::qWaitFor([&] { return ctx.session.opponentConnected(); }, 5000))
        return nullptr;
    return peer;
}

CardRecord cardNamed(const QString &name, int tableNo)
{
    CardRecord card;
    card.name = name;
    card.tableNo = qint16(tableNo);
    return card;
}

QStringList pileNames(const TableState &table)
{
    QStringList names;
    for (const CardRecord &card : table.DeckCards().cards())
        names.append(card.name);
    return names;
}

} // namespace tavlora::test
