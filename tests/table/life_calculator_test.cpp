#include "base/duel_state.h"
#include "support/test_support.h"
#include "table/life_calculator.h"

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

// Runs keys on the calculator: digits, "+", "-", "=", "C", "Z" for "00", "<" for backspace, and
// "[text]" for text typed straight into the display.
void run(LifeCalculator &calc, const QString &keys)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar key = keys[i];
        if (key == u'[') {
            const qsizetype end = keys.indexOf(u']', i);
            calc.setDisplay(calc.display() + keys.mid(i + 1, end - i - 1));
            i = end;
        } else if (key == u'=') {
            calc.pressEquals();
        } else if (key == u'C') {
            calc.clear();
        } else if (key == u'Z') {
            calc.pressDoubleZero();
        } else if (key == u'<') {
            EXPECT_TRUE(calc.typeKey(u'\b'));
        } else {
            EXPECT_TRUE(calc.typeKey(key)) << key.toLatin1();
        }
    }
}

} // namespace

TEST(LifeCalculator, KeysDriveTheDisplaySignAndStorage)
{
    struct Case {
        const char *keys;
        const char *display;
        const char *sign;
        qint32 storage;
    };
    const Case cases[] = {
        {"5+3=", "8", "+", 5},
        {"5+3==", "13", "+", 5},
        {"0+5=", "5", "+", 0}, // a Storage of 0 does nothing
        {"10-3=", "7", "-", 10},
        {"3-10=", "-7", "-", 3},
        {"10-3==", "3", "-", 10}, // "-" repeats as Storage minus the new result
        {"3-[-5]=", "8", "-", 3},
        {"12+", "", "+", 12},
        {"+", "", "+", 0}, // an empty display counts as 0
        {"7+=", "", "+", 7},
        {"1Z", "100", "", 0},
        {"12<", "1", "", 0},
        {"<", "", "", 0},
        {"5+3=C", "", "", 0},
        {"5+3=C4=", "4", "", 0},
        {"[1a2]", "12", "", 0},
        {"[ 4.5e+3x]", "453", "", 0},
        {"[\xd9\xa3]8", "8", "", 0}, // only the ASCII digits stand in the display
        // Displays that are no number: "+" and "-" take them as 0, "=" leaves them alone.
        {"[-]+", "", "+", 0},
        {"[5-3]-", "", "-", 0},
        {"[--5]+", "", "+", 0},
        {"4+[5-3]=", "5-3", "+", 4},
        {"4+[-]=", "-", "+", 4},
        // Twenty digits are held at the ends of Storage's 32 bits, and so is every result.
        {"[99999999999999999999]+", "", "+", 2147483647},
        {"[-99999999999999999999]+", "", "+", -2147483647 - 1},
        {"2147483647+1=", "2147483647", "+", 2147483647},
        {"[-2147483647]-2=", "-2147483648", "-", -2147483647},
        {"[99999999999999999999]+[99999999999999999999]=", "2147483647", "+", 2147483647},
    };
    for (const Case &c : cases) {
        LifeCalculator calc;
        run(calc, QString::fromUtf8(c.keys));
        EXPECT_EQ(calc.display(), QString::fromLatin1(c.display)) << c.keys;
        EXPECT_EQ(calc.Sign(), QString::fromLatin1(c.sign)) << c.keys;
        EXPECT_EQ(calc.Storage(), c.storage) << c.keys;
    }
}

TEST(LifeCalculator, OnlyTheKeysOfTheDigitButtonsAreTaken)
{
    LifeCalculator calc;
    calc.setDisplay(QStringLiteral("42"));
    for (const QChar key : QStringLiteral("a=*. \r/"))
        EXPECT_FALSE(calc.typeKey(key)) << key.toLatin1();
    EXPECT_EQ(calc.display(), QStringLiteral("42"));
    EXPECT_EQ(calc.Storage(), 0);
}

TEST(LifeCalculator, ApplyButtonsChangeTheLifePointsByTheDisplay)
{
    enum Button { Subtract, Add, Make };
    struct Case {
        const char *display;
        int from;
        Button button;
        int total;
        const char *line; // null: nothing changes
    };
    const Case cases[] = {
        {"500", 8000, Subtract, 7500, "Ann loses 500 LP (7500 LP)"},
        {"-500", 8000, Add, 7500, "Ann gains -500 LP (7500 LP)"},
        {"-500", 300, Subtract, 800, "Ann loses -500 LP (800 LP)"},
        {"1200", 8000, Add, 9200, "Ann gains 1200 LP (9200 LP)"},
        {"4000", 8000, Make, 4000, "Ann LP is now 4000 LP"},
        {"-0", 8000, Make, 0, "Ann LP is now 0 LP"},
        {"9000", 500, Subtract, -8500, "Ann loses 9000 LP (-8500 LP)"},
        // Beyond 16 bits the total stays at the nearest end; the line shows what was asked.
        {"30000", 8000, Add, 32767, "Ann gains 30000 LP (32767 LP)"},
        {"99999999999999999999", 0, Subtract, -32768,
         "Ann loses 99999999999999999999 LP (-32768 LP)"},
        {"40000", 8000, Make, 32767, "Ann LP is now 32767 LP"},
        {"-99999", 8000, Make, -32768, "Ann LP is now -32768 LP"},
        // No number on the display: the life points stay and nothing is sent.
        {"", 8000, Subtract, 8000, nullptr},
        {"-", 8000, Add, 8000, nullptr},
        {"5-3", 8000, Make, 8000, nullptr},
        {"--5", 8000, Subtract, 8000, nullptr},
        {"", 8000, Make, 8000, nullptr},
    };
    TableFixture f;
    for (const Case &c : cases) {
        f.ctx.duel.setMyLP(qint16(c.from));
        f.clearRecords();
        const QString display = QString::fromLatin1(c.display);
        switch (c.button) {
        case Subtract:
            subtractAnswerFromLifePoints(f.play, display);
            break;
        case Add:
            addAnswerToLifePoints(f.play, display);
            break;
        case Make:
            makeAnswerLifePoints(f.play, display);
            break;
        }
        EXPECT_EQ(f.ctx.duel.MyLP(), c.total) << c.display;
        const QStringList sent =
            c.line ? QStringList({QStringLiteral("nl~%1").arg(c.total),
                                  QStringLiteral("ch~<Game> ") + QString::fromLatin1(c.line)})
                   : QStringList();
        EXPECT_EQ(f.sent.toOpponent(), sent) << c.display;
        EXPECT_EQ(f.ctx.duel.OppLP(), 8000);
    }
}
