// Helpers of the key-command editor tests: the editors' questions answered and their messages noted through
// the alert hooks, buttons pressed by tag, a macro's steps as texts, and a fixture with a program's commands.
#pragma once

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "core/CmCString.h"
#include "platform/UAlert.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyeditortest {

typedef std::vector<std::string> Texts;

inline Texts& editorQuestions()
{
    static Texts asked;
    return asked;
}
inline int32& editorAnswer()
{
    static int32 value = 1;
    return value;
}
inline Texts& editorMessages()
{
    static Texts shown;
    return shown;
}

inline void pressTag(UView* dialog, int32 tag)
{
    UDialogButton* button = UModalDialog::findControlByTag(dialog, tag);
    ASSERT_NE(nullptr, button) << "button " << tag;
    button->press();
}

inline Texts macroStepsOf(GMacroCommand* macro)
{
    Texts steps;
    for (int32 i = 0; macro && i < macro->getStepCount(); ++i)
        steps.push_back(std::string(macro->getStepAt(i)->getCategory().text()) + "/" + macro->getStepAt(i)->getName().text());
    return steps;
}

// A program's commands ("Edit"/"Copy" with Ctrl+C, "Transport"/"Start" and "Stop", "Tools"/"Run") and
// the questions and messages of the editors answered and noted through the alert hooks.
class EditorFixture : public keytest::KeyStoreFixture
{
protected:
    void SetUp() override
    {
        keytest::KeyStoreFixture::SetUp();
        previousAsk = UAlert::setAskHook([](const char* text, const char* b1, const char* b2, const char*, bool*) {
            editorQuestions().push_back(std::string(text) + "|" + b1 + "|" + b2);
            return editorAnswer();
        });
        previousShow = UAlert::setShowHook([](const char* text) { editorMessages().push_back(text); });
        editorQuestions().clear();
        editorMessages().clear();
        editorAnswer() = 1;
        registerProgram();
        GCommand::getLastCommand() = GCommand();
    }
    void TearDown() override
    {
        UAlert::setAskHook(previousAsk);
        UAlert::setShowHook(previousShow);
        keytest::KeyStoreFixture::TearDown();
    }
    // The commands of a program with their default keys.
    void registerProgram()
    {
        manager()->addCommandWithKey("Edit", "Copy", keytest::ctrl('C'));
        manager()->addCommand("Transport", "Start", "Start");
        manager()->addCommand("Transport", "Stop", "Stop");
        manager()->addCommand("Tools", "Run", "Run");
    }
    std::string titleOf(const char* category)
    {
        GCommandCategory* found = manager()->findCategory(category);
        return found ? found->getTitle().text() : std::string();
    }
    std::string keysOf(const char* category, const char* name)
    {
        CmCString text;
        manager()->getKeyText(category, name, text);
        return text.text();
    }

    UAlert::AskHook previousAsk = nullptr;
    UAlert::ShowHook previousShow = nullptr;
};


} // namespace keyeditortest
