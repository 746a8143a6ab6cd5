// Registration of the four stock movement report windows and the two stock
// queries; the main menu opens the batch-model window when the stock model is
// the batch model.
#include "consumables/reports/stock/StockReportsRegistration.h"

#include "consumables/reports/stock/StockQueryWindow.h"
#include "consumables/reports/stock/StockReportWindow.h"
#include "formkit/FormRegistry.h"

namespace temvora {

void RegisterStockReports()
{
    FormRegistry& forms = FormRegistry::instance();
    for (const StockReportLayout layout : {StockReportLayout::Detail, StockReportLayout::Summary})
        for (const StockModel model : {StockModel::General, StockModel::Batch}) {
            forms.add(StockReportFormName(layout, model), FormKind::MdiChild,
                      [layout, model](QWidget* parent) { return new StockReportWindow(layout, model, parent); });
        }
    for (const StockModel model : {StockModel::General, StockModel::Batch})
        forms.add(StockQueryWindow::FormName(model), FormKind::MdiChild,
                  [model](QWidget* parent) { return new StockQueryWindow(model, parent); });
}

} // namespace temvora
