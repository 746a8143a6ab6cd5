// Registers the depreciation forms and the node reports.
#include "depreciation/DepreciationRegistration.h"

#include "depreciation/AssetDetailForms.h"
#include "depreciation/TreeReportForms.h"
#include "depreciation/frm_Bus_Balance.h"
#include "formkit/FormRegistry.h"

namespace temvora {

// Fills the form registry with one entry per depreciation form, each pairing a string key with a
// factory that builds the form under the parent widget it is handed. No form is constructed here;
// that waits until a factory is called.
void RegisterDepreciation()
{
    // Held by reference, so the entries go into the shared registry and outlast this function.
    FormRegistry& r = FormRegistry::instance();
    r.add(QStringLiteral("frm_Bus_Balance"), FormKind::MdiChild, [](QWidget* parent) { return new frm_Bus_Balance(parent); });
    r.add(QStringLiteral("frm_Rpt_Balance"), FormKind::MdiChild, [](QWidget* parent) { return new frm_Rpt_Balance(parent); });
    // The compiler doesn't check the key against the class built beside it, so renaming a class
    // leaves its key unchanged.
    r.add(QStringLiteral("frm_Rpt_AssetDetailMonth"), FormKind::MdiChild,
          [](QWidget* parent) { return new frm_Rpt_AssetDetailMonth(parent); });
    r.add(QStringLiteral("frm_Rpt_AssetDetailYear"), FormKind::MdiChild,
          [](QWidget* parent) { return new frm_Rpt_AssetDetailYear(parent); });
    r.add(QStringLiteral("frm_Rpt_AssetAddDecReport"), FormKind::MdiChild,
          [](QWidget* parent) { return new frm_Rpt_AssetAddDecReport(parent); });
    r.add(QStringLiteral("frm_Rpt_AssetDetail"), FormKind::MdiChild, [](QWidget* parent) { return new frm_Rpt_AssetDetail(parent); });
    r.add(QStringLiteral("frm_Rpt_WillQuit"), FormKind::MdiChild, [](QWidget* parent) { return new frm_Rpt_WillQuit(parent); });
    r.add(QStringLiteral("frm_Rpt_WillQuitBrowse"), FormKind::MdiChild,
          [](QWidget* parent) { return new frm_Rpt_WillQuitBrowse(parent); });
}

} // namespace temvora
