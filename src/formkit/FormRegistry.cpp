// Form registry.
#include "formkit/FormRegistry.h"

namespace temvora {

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

QWidget* FormRegistry::create(const QString& name, QWidget* parent) const
{
    const FormEntry* e = find(name);
    if (!e || !e->create)
        return nullptr;
    QWidget* w = e->create(parent);
    if (w && w->objectName().isEmpty())
        w->setObjectName(e->name);
    return w;
}

} // namespace temvora
