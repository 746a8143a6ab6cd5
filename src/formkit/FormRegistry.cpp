// Form registry.
#include "formkit/FormRegistry.h"

#include <QVariant>
#include <algorithm>

namespace temvora {

// Keeps the program's forms in one shared list and builds windows from it. A registration under a
// name already present replaces that entry in place. To make a window, create looks the name up,
// runs the stored factory and then searches the new window and its child objects for the failure
// mark, a dynamic property that MarkLoadFailed sets while the form loads. A marked window is
// deleted before the caller sees it.
FormRegistry& FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(const QString& name, FormKind kind, std::function<QWidget*(QWidget*)> create)
{
    for (FormEntry& e : entries_) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e = FormEntry{name, kind, std::move(create)};
            return;
        }
    }
    entries_.push_back(FormEntry{name, kind, std::move(create)});
}

// The pointer leads into the entries_ vector, so it holds only until the next add or remove.
const FormEntry* FormRegistry::find(const QString& name) const
{
    for (const FormEntry& e : entries_)
        if (e.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

void FormRegistry::remove(const QString& name)
{
    std::erase_if(entries_, [&](const FormEntry& e) { return e.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0; });
}

QWidget* FormRegistry::create(const QString& name, QWidget* parent, bool* loadFailed) const
{
    if (loadFailed)
        *loadFailed = false;
    const FormEntry* e = find(name);
    if (!e || !e->create)
        return nullptr;
    QWidget* w = e->create(parent);
    if (w && LoadFailed(w)) {
        delete w;
        if (loadFailed)
            *loadFailed = true;
        return nullptr;
    }
    if (w && w->objectName().isEmpty())
        w->setObjectName(e->name);
    return w;
}

namespace {
constexpr char kLoadFailed[] = "temvoraLoadFailed";
}

void MarkLoadFailed(QObject* part, bool failed)
{
    // Setting an invalid QVariant removes a dynamic property, so clearing the mark leaves nothing
    // behind on the object.
    if (part)
        part->setProperty(kLoadFailed, failed ? QVariant(true) : QVariant());
}

bool LoadFailed(const QWidget* form)
{
    if (!form)
        return false;
    if (form->property(kLoadFailed).toBool())
        return true;
    const QList<QObject*> parts = form->findChildren<QObject*>();
    return std::any_of(parts.begin(), parts.end(), [](const QObject* o) { return o->property(kLoadFailed).toBool(); });
}

} // namespace temvora
