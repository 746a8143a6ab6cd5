// Headers every test includes, precompiled once for all test programs.
#pragma once
#ifdef __cplusplus
#include "temvora_pch.h"
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>
#endif
