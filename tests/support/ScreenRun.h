// Running a test on screens of chosen sizes and scales: the test runs itself
// again in a process of its own for each screen, whose offscreen screen has that
// size (logical pixels) at that scale factor, and passes when those runs pass.
//
//   TEST(Pictures, SharpAtTwiceTheScale)
//   {
//       if (!test::OnScreens({{{1920, 1060}, 2.0}}))
//           return;        // this process started the runs and checked their results
//       ... the checks, on one of the screens asked for ...
//   }
#pragma once

#include <QSize>
#include <vector>

namespace temvora::test {

struct TestScreen {
    QSize logical;
    double scale = 1.0;
};

// True when this process shows on one of the screens; else the current test runs
// in a child process on each of them, their failures reported here, and false.
bool OnScreens(const std::vector<TestScreen>& screens);

} // namespace temvora::test
