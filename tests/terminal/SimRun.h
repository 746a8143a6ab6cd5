// The terminal simulator serving a folder on a new pseudo-terminal, on a thread
// of its own; DevicePath() names the device to give the program.
#pragma once

#include "TerminalSim.h"

#include "core/Globals.h"
#include "kestrup/Kestrup.h"
#include "linkctl/Pravlink.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace temvora::test {

// baud paces the line (0: as fast as the pty goes). Null after a reported failure.
inline std::unique_ptr<sim::TerminalSim> StartTerminalSim(const QString& folder, int baud = 0)
{
    sim::SimOptions options;
    options.root = folder.toStdString();
    options.baud = baud;
    auto simulator = std::make_unique<sim::TerminalSim>(options);
    std::string error;
    if (!simulator->OpenPty(&error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    simulator->Start();
    return simulator;
}

// The simulator serving folder as the configured terminal: on the serial link of
// port 7 (TerminalLink "COM") or on the USB link, with the link control reset.
inline std::unique_ptr<sim::TerminalSim> StartConfiguredTerminalSim(const QString& folder, bool usb = false)
{
    auto simulator = StartTerminalSim(folder);
    if (!simulator)
        return nullptr;
    qputenv("TEMVORA_COM7", QByteArray::fromStdString(simulator->DevicePath()));
    SetUSBPipeDevice(simulator->DevicePath().c_str());
    TerminalLink = usb ? QStringLiteral("USB") : QStringLiteral("COM");
    TerminalPort = 7;
    TerminalBaudRate = 115200;
    Pravlink::ResetState();
    return simulator;
}

} // namespace temvora::test
