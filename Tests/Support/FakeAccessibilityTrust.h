#pragma once

#include "Platform/AccessibilityTrust.h"

// Trust told by the test; counts questions and prompts.
class FakeAccessibilityTrust : public AccessibilityTrust {
public:
    Result<bool, PlatformError> isTrusted() override {
        ++questions;
        return answer;
    }
    Result<bool, PlatformError> requestTrust() override {
        ++prompts;
        return answer;
    }

    Result<bool, PlatformError> answer = false;
    int questions = 0;
    int prompts = 0;
};
