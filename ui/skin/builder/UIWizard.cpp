#include "ui/skin/builder/UIWizard.h"

#include "core/CmHeldCopy.h"
#include "core/CmTranslation.h"
#include "core/containers/CmLinkedList.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/builder/UIWizardVariable.h"
#include "ui/views/layout/UAlternateView.h"
#include "ui/views/plugins/UComponentView.h"
#include "ui/views/layout/UExpandView.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

UIWizard*& uiWizardInstance()
{
    static UIWizard* instance = nullptr;
    return instance;
}

UIWizard*& uiWizardCurrent()
{
    static UIWizard* current = nullptr;
    return current;
}

// Expandable and extensible views build their templates with the skin manager that built them (held by
// the view), current for the build; a view without one with the current skin manager.
UView* uiWizardBuildExpansion(CmObject* builder, const char* templateName, UHandler* handler, int32)
{
    UIWizard* wizard = builder && builder->isTypeOf("UIWizard") ? static_cast<UIWizard*>(builder) : UIWizard::getCurrent();
    CmRef<UIWizard> hold(wizard);
    UIWizard* previous = UIWizard::setCurrent(wizard);
    UView* view = wizard->createView(templateName, handler, nullptr);
    UIWizard::setCurrent(previous);
    return view;
}

// A component's view from its own description: a skin manager of its own builds it, current for the
// build; the views it built keep it for their later expansions.
UView* uiWizardBuildComponentView(UIDescription* description, const char* templateName, UHandler* controller)
{
    if (!description || !description->findTemplate(templateName))
        return nullptr;
    CmRef<UIWizard> wizard = CmRef<UIWizard>::adopt(new UIWizard());
    wizard->setDescription(description);
    UIWizard* previous = UIWizard::setCurrent(wizard.get());
    UView* view = wizard->createView(templateName, controller, nullptr);
    UIWizard::setCurrent(previous);
    return view;
}

// The view classes that build from skins learn their builders at start-up.
bool uiWizardInstallBuilders()
{
    UExpandView::setTemplateBuilder(&uiWizardBuildExpansion);
    setComponentViewBuilder(&uiWizardBuildComponentView);
    UAlternateView::registerControlClass();
    return true;
}

FInitializer gUIWizardInitializer(&uiWizardInstallBuilders, "UIWizard");

} // namespace

UIWizard::UIWizard()
{
    variables.setOwnership(CmContainer::kOwnsElements);
    if (!uiWizardCurrent())
        uiWizardCurrent() = this;
}

UIWizard::~UIWizard()
{
    variables.removeAll();
    if (uiWizardInstance() == this)
        uiWizardInstance() = nullptr;
    if (uiWizardCurrent() == this)
        uiWizardCurrent() = nullptr;
}

UIWizard* UIWizard::getInstance()
{
    if (!uiWizardInstance())
        uiWizardInstance() = new UIWizard();
    return uiWizardInstance();
}

UIWizard* UIWizard::peekInstance() { return uiWizardInstance(); }

UIWizard* UIWizard::getCurrent()
{
    UIWizard* current = uiWizardCurrent();
    return current ? current : getInstance();
}

UIWizard* UIWizard::peekCurrent() { return uiWizardCurrent(); }

UIWizard* UIWizard::setCurrent(UIWizard* wizard)
{
    UIWizard* previous = uiWizardCurrent();
    uiWizardCurrent() = wizard;
    return previous;
}

UIWizard* UIWizard::getBuilderOf(const UView* view)
{
    for (const UView* at = view; at; at = at->getParent())
        if (at->isTypeOf("UBaseView"))
            if (UIWizard* builder = static_cast<const UBaseView*>(at)->getBuilder())
                return builder;
    return getCurrent();
}

void UIWizard::define(const char* name)
{
    if (!isDefined(name))
        defines.push_back(CmCString(name));
}

void UIWizard::undefine(const char* name)
{
    for (auto it = defines.begin(); it != defines.end(); ++it) {
        if (it->compare(name ? name : "", kCaseDefault) == 0) {
            defines.erase(it);
            return;
        }
    }
}

void UIWizard::clearDefines() { defines.clear(); }

bool UIWizard::isDefined(const char* name) const
{
    const char* text = name ? name : "";
    for (const CmCString& defined : defines)
        if (defined.compare(text, kCaseDefault) == 0)
            return true;
    return std::strcmp(text, "WINDOWS") == 0;
}

namespace {

bool uiWizardIsBlank(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

} // namespace

bool UIWizard::evaluateCondition(const char* condition, UHandler* controller)
{
    enum { kNone, kAnd, kOr } op = kNone;
    bool result = false;
    bool negate = false;
    const char* p = condition ? condition : "";
    // The text read is charged to the build's budget; a budget that ran out holds nothing.
    if (!UISkinBudget::charge(0, int64(std::strlen(p))))
        return false;
    CmCString word;
    for (;;) {
        while (*p && uiWizardIsBlank(*p))
            ++p;
        if (*p == 0)
            break;
        const char* start = p;
        while (*p && !uiWizardIsBlank(*p))
            ++p;
        word.assign(start, int32(p - start));
        if (word.compare("NOT", kCaseDefault) == 0) {
            negate = !negate;
        } else if (word.compare("AND", kCaseDefault) == 0) {
            op = kAnd;
        } else if (word.compare("OR", kCaseDefault) == 0) {
            op = kOr;
        } else {
            // Each name asked of the controller is a step, and so is each defined name it is compared with.
            if (!UISkinBudget::charge(1 + int32(defines.size())))
                return false;
            const CmCString name(substituteVariables(word.getText()));
            bool value = (controller && controller->testCondition(name.getText())) || isDefined(name.getText());
            if (negate)
                value = !value;
            result = op == kAnd ? (result && value) : op == kOr ? (result || value) : value;
            negate = false;
            op = kNone;
        }
    }
    return result;
}

const char* UIWizard::substituteVariables(const char* text)
{
    const char* given = text ? text : "";
    const size_t givenLength = std::strlen(given);
    // The caller copies what it is answered: the text read is charged to the build's budget in any case.
    if (variables.isEmpty())
        return UISkinBudget::charge(0, int64(givenLength)) ? text : refuseSubstitution(nullptr);
    // The text so far: the given one until a name is found in it, then the one made.
    const char* now = given;
    size_t nowLength = givenLength;
    std::string current;
    std::string result;
    CmCString value;
    // The stack is walked once from the top: each variable in scope is a step of the build, and the text
    // it searches goes to the budget too. Names are never empty, so an empty text ends the walk.
    CmLinkedListIterator walk(&variables);
    while (nowLength > 0) {
        const UIWizardVariable* variable = static_cast<const UIWizardVariable*>(walk.next());
        if (!variable)
            break;
        if (!UISkinBudget::charge(1, int64(nowLength)))
            return refuseSubstitution(nullptr);
        const CmCString* name = variable->getName();
        if (!name || name->isEmpty())
            continue;
        const char* nameText = name->getText();
        const char* found = std::strstr(now, nameText);
        if (!found)
            continue;
        variable->formatValue(value);
        const size_t nameLength = std::strlen(nameText);
        const size_t valueLength = size_t(value.length());
        result.clear();
        // Scanning goes on after each inserted value, so a value is never searched again for this name.
        const char* at = now;
        int32 inserted = 0;
        for (; found; found = std::strstr(at, nameText)) {
            if (result.size() + size_t(found - at) + valueLength > size_t(kMaxSubstitution))
                return refuseSubstitution(nameText);
            result.append(at, size_t(found - at));
            result.append(value.getText(), valueLength);
            at = found + nameLength;
            ++inserted;
        }
        const size_t rest = nowLength - size_t(at - now);
        if (result.size() + rest > size_t(kMaxSubstitution))
            return refuseSubstitution(nameText);
        result.append(at, rest);
        // Each value inserted costs the budget more than its bytes.
        if (!UISkinBudget::charge(0, int64(inserted) * UISkinBudget::kInsertionBytes))
            return refuseSubstitution(nullptr);
        current.swap(result);
        now = current.c_str();
        nowLength = current.size();
    }
    // So does the text made.
    if (!UISkinBudget::charge(0, int64(nowLength)))
        return refuseSubstitution(nullptr);
    // A text that names no variable in scope is answered as it stands.
    if (now == given)
        return given;
    substitution = now;
    return substitution.getText();
}

const char* UIWizard::refuseSubstitution(const char* name)
{
    // A name: that variable's text grew too long; none: the build's budget ran out. Either ends the build.
    if (name) {
        errorText = CmTranslation::translate("Skin variable text too long!");
        contextText = name;
        UISkinBudget::fail("Skin variable text too long!", name);
    }
    substitution = "";
    return substitution.getText();
}

void UIWizard::pushVariable(UIWizardVariable* variable)
{
    if (variable)
        variables.push(variable);
}

UIWizardVariable* UIWizard::popVariable() { return static_cast<UIWizardVariable*>(variables.pop()); }

UIDescription* UIWizard::getDescription()
{
    if (!description)
        description.assignAdopt(new UIDescription());
    return description.get();
}

void UIWizard::setDescription(UIDescription* newDescription)
{
    const bool isNew = newDescription && newDescription != description.get();
    description = newDescription;
    if (!description)
        return;
    if (isNew) {
        description->loadPresets();
        description->runOnLoad();
    }
    if (description->hasSchemeEntries())
        description->loadSchemeCursors();
}

bool UIWizard::loadDescriptionText(const char* text)
{
    if (!text)
        return false;
    UIDescriptionReader reader(text, int32(std::strlen(text)));
    if (!reader.parse(this))
        return false;
    UIDescription* read = reader.take(true);
    if (!read)
        return false;
    read->applyToProgram(false);
    if (description) {
        description->merge(read); // takes the read description's reference
    } else {
        description.assignAdopt(read);
        description->runOnLoad();
    }
    return true;
}

void UIWizard::addListener(UIWizardListener* listener)
{
    if (listener)
        listeners.add(listener);
}

void UIWizard::removeListener(UIWizardListener* listener)
{
    listeners.remove(listener);
}

void UIWizard::notifyListeners()
{
    // Listeners may leave while others hear the notice: those that left are not told.
    const CmStillListed<UIWizardListener> listed(listeners);
    for (int32 i = 0; i < listed.count(); ++i)
        if (UIWizardListener* listener = listed.at(i); listed.stands(listener))
            listener->descriptionChanged();
}

UIWizardListener::UIWizardListener() { UIWizard::getInstance()->addListener(this); }

UIWizardListener::~UIWizardListener()
{
    if (UIWizard* wizard = UIWizard::peekInstance())
        wizard->removeListener(this);
}
