#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace tavlora {

// What a menu, menu item or other command control shows: whether it can be used, whether it is
// there at all, its check mark and its caption (none: the control keeps its own).
struct CommandState {
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    std::optional<QString> caption;
    bool operator==(const CommandState &) const = default;
};

// The states of the program's commands, keyed by the control's objectName. The core sets them;
// the windows apply them to the controls of that name whenever `changed` says so. A name never
// set reads as the default state.
class Commands : public QObject {
    Q_OBJECT
public:
    explicit Commands(QObject *parent = nullptr)
        : QObject(parent)
    {}

    CommandState state(const QString &name) const { return m_states.value(name); }
    bool isEnabled(const QString &name) const { return state(name).enabled; }
    bool isVisible(const QString &name) const { return state(name).visible; }
    QList<QString> names() const { return m_states.keys(); }

    void setEnabled(const QString &name, bool enabled);
    void setVisible(const QString &name, bool visible);
    void setChecked(const QString &name, bool checked);
    void setCaption(const QString &name, const QString &caption);

signals:
    void changed(const QString &name);

private:
    template <typename Change> void update(const QString &name, Change change);

    QHash<QString, CommandState> m_states;
};

} // namespace tavlora
