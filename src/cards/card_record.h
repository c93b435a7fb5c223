#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace tavlora {

// One card, the element of every zone. Text fields come from the set file; the rest is the
// card's state on the table. Copies are deep (QString is a value type), so a card moved between
// zones keeps its table number and everything else.
struct CardRecord {
    QString name;
    QString def;
    QString atk;
    QString desc;
    QString group;
    QString level;
    QString type;
    QString icon;
    qint16 tableNo = 0;
    QString set;
    bool faceDown = false;
    qint16 counters = 0;
    bool controlled = false;
    bool fromFusion = false;
    bool horizontal = false;
    qint16 row = 0;
    qint16 column = 0;
    QString errata;

    bool operator==(const CardRecord &) const = default;
};

namespace CardNames {
inline const QString Drawn = QStringLiteral("DRAWN");
inline const QString FaceDown = QStringLiteral("Face Down Card");
inline const QString Back = QStringLiteral("back");
inline const QString Extras = QStringLiteral("extras");
inline const QString Bad = QStringLiteral("bad card");
} // namespace CardNames

} // namespace tavlora

Q_DECLARE_METATYPE(tavlora::CardRecord)
