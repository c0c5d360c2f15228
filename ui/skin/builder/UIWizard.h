// The skin manager: the skin description, the defined condition names and the variables of a build, and
// the builder that turns the description's templates into views.
#pragma once

#include "core/CmListed.h"
#include "core/CmObject.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/containers/CmStack.h"

#include <vector>

class CmObject;
class FFileSystem;
class FMessage;
class FPath;
class UBaseView;
class UHandler;
class UIDescription;
class UICustomViewElement;
class UIElement;
class UITemplateElement;
class URect;
class UView;
class UWindow;
class UIWizardListener;
class UIWizardVariable;
class UResourceRef;

class UIWizard : public CmObject
{
    CM_CLASS_UNREGISTERED(UIWizard, CmObject)
public:
    UIWizard();
    ~UIWizard();

    // The process-wide skin manager, made by the first call; `peekInstance` answers null until then.
    static UIWizard* getInstance();
    static UIWizard* peekInstance();
    // The skin manager that standard dialogs, alerts and dialog controllers build with: the first one
    // made while there was none (the instance in the program), or the one a skin host put in its place
    // for the length of its call. `getCurrent` falls back to the instance while there is none.
    static UIWizard* getCurrent();
    static UIWizard* peekCurrent();
    // Answers the one it replaces.
    static UIWizard* setCurrent(UIWizard* wizard);
    // The skin manager that owns what the view opens (its dialogs, popups and their templates): the one
    // that built the nearest template view among the view and its ancestors, else the current one.
    static UIWizard* getBuilderOf(const UView* view);

    //--- Loading
    // The file system a skin is read from (one reference for the caller), and in `descriptionFile` the
    // description's path inside it: for an XML file its folder mounted and its name, for a resource
    // archive the archive mounted and "skin.xml"; null for another kind of file or a failed mount.
    static FFileSystem* openSkin(const FPath& skinPath, FPath& descriptionFile);
    // Reads the skin file with its includes into a new description that replaces this one; false leaves
    // the description as it was, with the reader's texts (or "Invalid Skin File!") in the error texts.
    // Where the compiled-skin folder exists, a current compiled copy is taken instead of the text, and a
    // skin read from its text is compiled.
    [[nodiscard]] bool loadSkin(const FPath& skinPath);
    // The "Compiled Skins" folder of the skin's compiled copies exists.
    static bool hasCompiledSkinFolder(const FPath& skinPath);
    // One description file alone (its includes not followed), unpacked when packed: a new description
    // with its file system and path (one reference for the caller), or null. Variants hold by the
    // conditions of the given skin manager (all of them without one). The error and context texts take the
    // reader's error text and "Line %d" (preceded by the file's path and ", " when asked), or "Invalid
    // Skin File!" and the path for a file that does not open or reads larger than kMaxSkinFileSize or than
    // `bytesLeft`, when given (which the file's size is then taken from). Nothing of it reaches the
    // program: the skin manager's loads and the skin-pack check read through it.
    static UIDescription* readDescriptionFile(FFileSystem* fileSystem, const FPath& file, UIWizard* conditions,
                                              bool namedContext, CmCString& error, CmCString& context,
                                              int64* bytesLeft = nullptr);
    // The description file with the include files its header names (below depth 2, each merged in header
    // order), templates resolved at depth 0; one reference for the caller, or null. The error texts hold
    // the reader texts of the file that failed (an include's line preceded by its path), else the top
    // file's; a file that does not open or nests too deep gives "Invalid Skin File!" and its path, one more
    // file than kMaxLoadFiles "Too many include files!" and its path. Nothing of what it reads reaches the
    // program: the loads that put the description in use apply it (`UIDescription::applyToProgram`).
    UIDescription* parseDescription(FFileSystem* fileSystem, const FPath& file, int32 depth);
    // A description stored as a data resource of a module: merged into the description (or becoming it
    // without preparation) when asked to merge, else replacing it through setDescription.
    [[nodiscard]] bool loadDescriptionResource(UResourceRef& resource, bool merge);
    // A resource archive stored as a data resource of a module: its "skin.xml" replaces the description.
    [[nodiscard]] bool loadSkinPackageResource(UResourceRef& resource);
    // Reads the description's file again; on success the new description replaces the old one and the
    // listeners hear of it. False for a description that did not come from a file or that fails to read.
    [[nodiscard]] bool reloadDescription();
    // "ReloadDescription" reloads and is handled whatever the reload gave; a file that no longer reads is
    // told by the validation alert.
    int32 handleMessage(FMessage& message) override;
    // The alert "Skin validation failed: " with the error text and, on the next line, the context text.
    void showValidationError();
    const CmCString& getErrorText() const { return errorText; }
    const CmCString& getContextText() const { return contextText; }
    // Include files nest at most this many levels below the top file; one load reads at most
    // kMaxLoadFiles files (the top file and every include, counted each time it is read) of at most
    // kMaxLoadBytes together; a description file reads at most kMaxSkinFileSize bytes.
    enum : int32 {
        kMaxIncludeDepth = 2,
        kMaxLoadFiles = 100,
        kMaxSkinFileSize = 16 * 1024 * 1024,
        kMaxLoadBytes = 32 * 1024 * 1024
    };

    // Adds the name unless it already holds.
    void define(const char* name);
    // Removes the first defined name equal to it.
    void undefine(const char* name);
    void clearDefines();
    // A defined name (default case mode), or exactly "WINDOWS".
    bool isDefined(const char* name) const;

    // Blank-separated names joined by "NOT", "AND" and "OR", combined strictly from left to right; an
    // empty condition is false. A name (variables substituted) holds when the controller answers it as a
    // condition or when it is defined.
    bool evaluateCondition(const char* condition, UHandler* controller);

    // The text with every variable's name replaced by its value, innermost variable first; the text itself
    // while it names no variable in scope. The answer stays valid until the next substitution. The bytes
    // searched and made, and the values inserted, are charged to the build's budget. A text that would grow beyond kMaxSubstitution (the
    // reader's bound of a value) gives the empty text, sets the error texts to "Skin variable text too
    // long!" and the variable's name, and ends the running build; so does a budget that ran out.
    const char* substituteVariables(const char* text);
    // The stack takes over the caller's reference; popping hands it back (null when empty).
    void pushVariable(UIWizardVariable* variable);
    UIWizardVariable* popVariable();
    int32 countVariables() const { return variables.getCount(); }

    // The skin description; an empty one is made on first use.
    UIDescription* getDescription();
    // The description, or null while there is none.
    UIDescription* peekDescription() const { return description.get(); }
    // Holds the new description (null leaves none); a new one reads its presets and runs its "onLoad"
    // script, then its scheme cursors are read.
    void setDescription(UIDescription* newDescription);
    // Reads a description text (built-in templates) and merges it into the description, or makes it the
    // description when there is none (running its "onLoad" script, without the rest of setDescription's
    // preparation). A text the reader refuses changes nothing: false.
    [[nodiscard]] bool loadDescriptionText(const char* text);

    //--- Building views from the description's templates
    // The root view of the named template, or null without description or template. A new root view
    // comes with one reference for the caller; an existing one is built anew.
    UView* createView(const char* templateName, UHandler* controller, UBaseView* existing);
    // The root view of the template, which keeps this skin manager as its builder; null when the template
    // reaches itself through the views it names or when templates nest deeper than kMaxTemplateDepth.
    // The outermost template of a build puts one work budget in force (UISkinBudget) that every loop of
    // the build, nested templates and other skin managers' builds included, spends: once it runs out the
    // build stops, the outermost template answers null (an existing view is left empty), the error texts
    // say why and the person is told (`showValidationError`).
    UBaseView* buildTemplate(UITemplateElement* element, UHandler* controller, UBaseView* existing);
    // The element's children, in document order, into the parent.
    void buildChildren(UView* parent, UIElement* element, UHandler* controller);
    // Frames, rows and columns; separated groups; loops.
    void buildFrame(UView* parent, UIElement* element, UHandler* controller);
    void buildSeparated(UView* parent, UIElement* element, UHandler* controller);
    void buildFor(UView* parent, UIElement* element, UHandler* controller);
    // One view element into one view, added to the parent when there is one; null when it makes nothing.
    // The answer is the parent's when there is a parent, else the caller's (one reference).
    UView* buildView(UView* parent, UIElement* element, UHandler* controller);
    // The template in a modal dialog with the dialog scheme; false without template or view.
    bool runModalTemplate(const char* templateName, UHandler* controller, uint32 windowStyle, const char* title,
                          int32 margin);
    // Adds the view to the window and fits the window around it with the margin on every side (a negative
    // margin: the window scheme's margin); the current size becomes the least size.
    static void placeInWindow(UView* view, UWindow* window, int32 margin);

    // Templates nest at most this deep in one build; a substituted text is at most kMaxSubstitution long.
    // Everything else a build may do is bounded by its budget (UISkinBudget).
    enum : int32 { kMaxTemplateDepth = 32 };
    enum : int32 { kMaxSubstitution = 1 << 20 };

    // Objects told that the description was reloaded, in the order they were added (not owned).
    void addListener(UIWizardListener* listener);
    void removeListener(UIWizardListener* listener);
    void notifyListeners();

private:
    UIWizard(const UIWizard&) = delete;

    // A description read whole applied to the program (as a replacing load) and made the description.
    void putInUse(UIDescription* read);
    // The kind step of view elements; the step of control elements (UIWizardControls.cpp).
    // A template's view sets the frame to the size it placed the view at.
    UView* makeViewOfKind(UIElement* element, UHandler* controller, CmObject* value, URect& frame);
    UView* makeControl(UIElement* element, UHandler* controller, CmObject* value, const URect& frame);
    // The plain view kind: the controller's own view, a template of the element's name (the frame takes the
    // size the template placed the view at), a registered view class of that name, else an empty view.
    UView* makeNamedView(UIElement* element, UHandler* controller, URect& frame);
    // The control kind: the controller's own view, else the registered control class the element names, else
    // the application's custom view.
    UView* makeControlOfClass(UIElement* element, UHandler* controller);
    // A label sized to the scheme's data field where the frame has no size, showing the bound value's text.
    UView* makeLabel(UIElement* element, CmObject* value, const URect& frame);
    // A decoration frame with its background colour (from the scheme in refresh mode), title and attachment.
    UView* makeDecorView(UIElement* element, const URect& frame);
    // The "graphics" kind (UIWizardGraphics.cpp): a view drawn by the skin's script; null without it.
    UView* makeGraphicsView(UIElement* element, const URect& frame);
    // The "customview" kind: a custom view of the controller's sub-controller of the element's name when
    // that holds custom view settings, else of the description's settings of that name, else of the
    // layouts whose names begin with it; null for none.
    UView* makeCustomView(UICustomViewElement* element, UHandler* controller, const URect& frame);
    // The display kinds (UIWizardDisplays.cpp): bitmap scale and display, progress bar, scrolling display,
    // text editor, path selector, expandable and extensible view; null when a bitmap, template or value the kind needs
    // is missing, or for another kind.
    UView* makeDisplayView(UIElement* element, UHandler* controller, CmObject* value, const URect& frame);
    // The template's build inside the budget the outermost template put in force.
    UBaseView* buildTemplateView(UITemplateElement* element, UHandler* controller, UBaseView* existing);
    // Fits the view around its content (its children, a label its text) with its layout suspended
    // meanwhile; nothing once the build's budget ran out.
    static void fitView(UView* view);
    // A substitution that grew too long: the error texts set, the build ended, the empty text.
    const char* refuseSubstitution(const char* name);

    CmCString errorText;
    CmCString contextText;
    std::vector<CmCString> defines; // in the order of definition
    CmStack variables;               // the innermost on top; owns its variables
    CmCString substitution;
    CmRef<UIDescription> description;
    CmListed<UIWizardListener> listeners;
    std::vector<const UIElement*> templatesInBuild; // outermost first
    int32 filesInLoad = 0;                          // files read by the running load
    int64 bytesLeftInLoad = 0;                      // what the running load may still read
};

// An object that follows the skin: made, it joins the listeners of the skin manager (which it makes when
// there is none); destroyed, it leaves them.
class UIWizardListener
{
public:
    UIWizardListener();
    virtual ~UIWizardListener();
    // The skin description was reloaded.
    virtual void descriptionChanged() = 0;
    // Never sent by the skin manager.
    virtual void descriptionChanging() {}

private:
    UIWizardListener(const UIWizardListener&) = delete;
    UIWizardListener& operator=(const UIWizardListener&) = delete;
};
