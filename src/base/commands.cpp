/*
 * Keeps command states by name and emits changed(name) only when a setter really alters one.
 */
#include "commands.h"

namespace tavlora {

template <typename Change> void Commands::update(const QString &name, Change change)
{
    // An unset name reads as the default state, so setting a field to its default inserts no entry
    // and leaves the name out of names().
    const CommandState current = m_states.value(name);
    CommandState next = current;
    change(next);
    if (next == current)
        return;
    m_states.insert(name, next);
    emit changed(name);
}

void Commands::setEnabled(const QString &name, bool enabled)
{
    update(name, [enabled](CommandState &s) { s.enabled = enabled; });
}

void Commands::setVisible(const QString &name, bool visible)
{
    update(name, [visible](CommandState &s) { s.visible = visible; });
}

void Commands::setChecked(const QString &name, bool checked)
{
    update(name, [checked](CommandState &s) { s.checked = checked; });
}

void Commands::setCaption(const QString &name, const QString &caption)
{
    update(name, [&caption](CommandState &s) { s.caption = caption; });
}

} // namespace tavlora
