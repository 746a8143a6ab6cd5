// Stand-ins for the printer language table until the generators are linked in:
// weak definitions, so the generators' own table replaces them without a change
// here. With only these, no command-language model is known and such a label is
// refused with a message naming the model. Delete this file once generators/
// holds the table.
#include "labels/generators/LabelGenerator.h"

namespace temvora::labels {

__attribute__((weak)) std::span<const LabelPrinterModel> LabelPrinterModels()
{
    return {};
}

__attribute__((weak)) const LabelPrinterModel* FindLabelPrinterModel(const QString&)
{
    return nullptr;
}

__attribute__((weak)) LabelJob GenerateEpl2Zebra(const LabelGeneratorInput&)
{
    return LabelJob::refused(QStringLiteral("EPL2"));
}

} // namespace temvora::labels
