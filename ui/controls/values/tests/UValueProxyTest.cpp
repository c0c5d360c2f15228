/*
 * Tests values that stand in for another value: the plain proxy, the desktop's proxy that takes no
 * reference, the alias that keeps its own target and tag, and the selector that follows one of
 * several candidates. Reads and sets on a proxy go to the followed value, whose target hears of a
 * set; the proxy's own target hears only when the followed value has none. Changes come back
 * through the shared FDependencies, so a test delivers deferred changes before it looks at what
 * the proxy took over. The last two tests check that quieting a value for a while leaves its
 * signal switches as they were.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "ui/controls/values/UDesktopValueProxy.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/controls/handlers/UValueSelector.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/dialogs/UDialogControls.h"

#include <gtest/gtest.h>

#include <functional>

using namespace valuetest;

TEST(UValueProxyTest, FollowingNothingAnswersNeutrally)
{
    CmRef<UValueProxy> proxy = CmRef<UValueProxy>::adopt(new UValueProxy());
    EXPECT_EQ(-1, proxy->getTag());
    EXPECT_EQ(0, proxy->getValue());
    EXPECT_EQ(0, proxy->getMin());
    EXPECT_EQ(1, proxy->getMax());
    EXPECT_TRUE(proxy->isDiscrete());
    EXPECT_EQ(0, proxy->getMode());
    // Nothing is followed, so there is no range to clamp to: the answer is 0, not the maximum of 1
    // reported above.
    EXPECT_EQ(0, proxy->clamp(5));
    EXPECT_FALSE(proxy->isEnabled());
    EXPECT_FALSE(proxy->resetToDefault());
    EXPECT_EQ(nullptr, proxy->getInnermostValue());
    // Filled beforehand to show that toString leaves the caller's text alone when nothing is
    // followed, rather than emptying it.
    CmCString text("kept");
    proxy->toString(text);
    EXPECT_STREQ("kept", text.text());
    // Sets and steps have nowhere to go and are dropped; the proxy stores no number of its own.
    proxy->setIntValue(1);
    proxy->increment();
    EXPECT_EQ(0, proxy->getValue());
    void* out = &out;
    // The number format belongs to a followed value, so a proxy without one has to refuse the
    // interface.
    EXPECT_EQ(kNoInterface, proxy->queryInterface(UNumberFormatInterface::iid.bytes(), &out));
    EXPECT_STREQ("UValueProxy", proxy->getClassRecord()->getClassName());
}

TEST(UValueProxyTest, AProxyMirrorsTheFollowedValuesTargetAndTag)
{
    CmRef<RecordingTarget> first = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<RecordingTarget> second = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    value->setTarget(first, 7, false);
    CmRef<UValueProxy> proxy = CmRef<UValueProxy>::adopt(new UValueProxy(value));
    // One reference is the test's, the other the proxy's.
    EXPECT_EQ(2, value->getRefCount());
    EXPECT_EQ(first.get(), proxy->getTarget());
    EXPECT_EQ(7, proxy->getTag());

    // A new target alone is not passed on. The proxy keeps the old one until the next change of
    // the value is delivered, and then takes over target and tag together.
    value->setTarget(second, 8, false);
    EXPECT_EQ(first.get(), proxy->getTarget());
    Watcher watcher(proxy);
    value->setValue(4);
    // The change from setValue is deferred, so without this call neither the proxy nor its watcher
    // would have heard of it yet.
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ(second.get(), proxy->getTarget());
    EXPECT_EQ(8, proxy->getTag());
    EXPECT_EQ(1, watcher.changes);
    EXPECT_EQ(4, proxy->getValue());
    EXPECT_EQ(10, proxy->getMax());

    // setValue through the proxy changes the followed value silently; setIntValue below changes it
    // and tells the target.
    proxy->setValue(6);
    EXPECT_EQ(6, value->getValue());
    EXPECT_EQ(0, second->updates());
    proxy->setIntValue(5);  // the followed value has a target: only that one hears
    EXPECT_EQ(1, second->updates());
    // The target is told about the followed value, not about the proxy through which the set came.
    EXPECT_EQ(value.get(), second->subjects[0]);
}

TEST(UValueProxyTest, AProxyTellsItsOwnTargetWhenTheFollowedValueHasNone)
{
    CmRef<RecordingTarget> own = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    CmRef<UValueProxy> proxy = CmRef<UValueProxy>::adopt(new UValueProxy(value));
    // The qualified call bypasses any override and gives a target to the proxy alone. The followed
    // value stays without one, which is what makes the proxy speak for itself.
    proxy->UValue::setTarget(own, 3, false);
    proxy->setIntValue(5);
    EXPECT_EQ(5, value->getValue());
    ASSERT_EQ(1, own->updates());
    EXPECT_EQ(proxy.get(), own->subjects[0]);

    // setProxyTarget and setTag act on the followed value as well, unlike the qualified call
    // above.
    proxy->setProxyTarget(own, 4);
    EXPECT_EQ(own.get(), value->getTarget());
    EXPECT_EQ(4, value->getTag());
    proxy->setTag(9);
    EXPECT_EQ(9, value->getTag());
}

TEST(UValueProxyTest, TheFollowedValuesDestructionEndsTheFollowing)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    // A plain pointer with a single reference, so that the release below destroys the value while
    // the proxy still follows it.
    UIntValue* value = new UIntValue(0, 10);
    value->setTarget(target, 7, false);
    CmRef<UDesktopValueProxy> proxy = CmRef<UDesktopValueProxy>::adopt(new UDesktopValueProxy(value));
    EXPECT_EQ(1, value->getRefCount());  // the desktop's proxy takes no reference
    EXPECT_EQ(7, proxy->getTag());
    value->release();
    EXPECT_EQ(nullptr, proxy->getFollowedValue());
    EXPECT_EQ(nullptr, proxy->getTarget());
    // The tag falls to 0 here, not to the -1 of a proxy that was made without a value.
    EXPECT_EQ(0, proxy->getTag());

    // A proxy with a reference of its own lets go when told.
    CmRef<UIntValue> held = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    CmRef<UValueProxy> normal = CmRef<UValueProxy>::adopt(new UValueProxy(held));
    // Following nothing gives the reference back, from 2 to 1, and clears the target.
    normal->setFollowedValue(nullptr);
    EXPECT_EQ(1, held->getRefCount());
    EXPECT_EQ(nullptr, normal->getTarget());
}

TEST(UValueProxyTest, InnermostValuesAndInterfacesComeFromTheFollowedValue)
{
    CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 2.0f));
    CmRef<UValueProxy> inner = CmRef<UValueProxy>::adopt(new UValueProxy(value));
    CmRef<UValueProxy> outer = CmRef<UValueProxy>::adopt(new UValueProxy(inner));
    EXPECT_EQ(value.get(), outer->getInnermostValue());
    EXPECT_EQ(2, outer->getType());
    // Passes through both proxies down to the float value; 1.5 in 0..2 then reads as 0.75
    // normalized.
    outer->setFloatValue(1.5f, false);
    EXPECT_EQ(1.5f, value->getFloat());
    EXPECT_FLOAT_EQ(0.75f, outer->getNormalized());

    UNumberFormatInterface* format = nullptr;
    ASSERT_EQ(kResultOk, outer->queryInterface(UNumberFormatInterface::iid.bytes(), reinterpret_cast<void**>(&format)));
    // The proxy has no number format of its own, so the request travels down to the innermost
    // value.
    EXPECT_EQ(static_cast<UNumberFormatInterface*>(value.get()), format);
    format->release();
    void* own = nullptr;
    ASSERT_EQ(kResultOk, outer->queryInterface(UValueInterface::iid.bytes(), &own));
    // An interface that the proxy does implement is answered by the proxy itself, not by the value
    // it follows.
    EXPECT_EQ(static_cast<UValueInterface*>(outer.get()), own);
    // Gives back the reference from the query above; the CmRef still holds its own.
    outer->release();

    CmRef<CmObject> copy = CmRef<CmObject>::adopt(outer->clone());
    // A clone follows the same value as the original and does not copy it.
    EXPECT_EQ(inner.get(), static_cast<UValueProxy*>(copy.get())->getFollowedValue());
}

TEST(UValueProxyTest, AnAliasKeepsItsOwnTargetAndTag)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<RecordingTarget> other = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    value->setTarget(target, 7, false);
    CmRef<UAliasValue> alias = CmRef<UAliasValue>::adopt(new UAliasValue(value));
    // Unlike a plain proxy, an alias does not take over target and tag from the value it is made
    // with.
    EXPECT_EQ(nullptr, alias->getTarget());
    EXPECT_EQ(-1, alias->getTag());
    // Stays with the alias; on a plain proxy the same call would change the followed value's tag
    // too.
    alias->setTag(3);
    EXPECT_EQ(7, value->getTag());
    // This one does go to the followed value, and the alias's own target stays null.
    alias->setProxyTarget(other, 5);
    EXPECT_EQ(other.get(), value->getTarget());
    EXPECT_EQ(nullptr, alias->getTarget());
    Watcher watcher(alias);
    value->setValue(2);
    // Changes of the value still reach the alias's watchers, but they do not overwrite its tag.
    EXPECT_EQ(1, watcher.delivered());
    EXPECT_EQ(3, alias->getTag());
}

TEST(UValueProxyTest, ASelectorFollowsTheCandidateItsIndexChooses)
{
    CmRef<UIntValue> a = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    CmRef<UIntValue> b = CmRef<UIntValue>::adopt(new UIntValue(0, 20));
    CmRef<UIntValue> c = CmRef<UIntValue>::adopt(new UIntValue(0, 30));
    CmRef<UValueSelector> selector = CmRef<UValueSelector>::adopt(new UValueSelector());
    for (UIntValue* v : {a.get(), b.get(), c.get()})
        selector->addCandidate(v);
    // Each candidate is held by the selector, whether or not it is the one being followed.
    EXPECT_EQ(2, a->getRefCount());
    EXPECT_EQ(0, selector->getIndexValue()->getMin());
    // The index runs from 0 to the number of candidates less one, so three give a maximum of 2.
    EXPECT_EQ(2, selector->getIndexValue()->getMax());
    selector->getIndexValue()->setValue(1);
    // The selector changes over when the index's change is delivered, not inside setValue.
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ(b.get(), selector->getFollowedValue());
    EXPECT_EQ(20, selector->getMax());
    {
        CmRef<CmObject> copy = CmRef<CmObject>::adopt(selector->clone());
        EXPECT_EQ(b.get(), static_cast<UValueSelector*>(copy.get())->getFollowedValue());
        // The copy shares the index value with the original but holds candidate references of its
        // own, hence 3 for a: the test's, the selector's and the copy's.
        EXPECT_EQ(selector->getIndexValue(), static_cast<UValueSelector*>(copy.get())->getIndexValue());
        EXPECT_EQ(3, a->getRefCount());
    }
    EXPECT_EQ(2, a->getRefCount());
    selector.reset();
    EXPECT_EQ(1, a->getRefCount());
    // b was both a candidate and the followed value, so a count of 1 shows that neither role left
    // a reference behind.
    EXPECT_EQ(1, b->getRefCount());
}

// A proxy told to follow itself, directly or around a ring of proxies, keeps what it followed.
TEST(UValueProxyTest, AProxyNeverFollowsItself)
{
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    CmRef<UValueProxy> first = CmRef<UValueProxy>::adopt(new UValueProxy(value));
    CmRef<UValueProxy> second = CmRef<UValueProxy>::adopt(new UValueProxy(first));
    CmRef<UValueProxy> third = CmRef<UValueProxy>::adopt(new UValueProxy(second));
    first->setFollowedValue(first);
    EXPECT_EQ(first->getFollowedValue(), value.get());
    // third leads over second back to first, so accepting it would close a ring in which a call
    // passed along would never end. The set is refused and first keeps its value.
    first->setFollowedValue(third);
    EXPECT_EQ(first->getFollowedValue(), value.get());
    EXPECT_EQ(third->getInnermostValue(), value.get());
    third->setValue(4);
    EXPECT_EQ(value->getValue(), 4);
}

// A text asked of a proxy is a quiet trip through the followed value, which switches the signals of both
// off for the trip; afterwards every switch is as it was, not on: an owner that had switched the
// followed value's signals off finds them off. The same holds for the immediate-signal switch, and
// through a chain of proxies.
TEST(UValueProxyTest, ATextAskedOfAProxyPutsEverySwitchBackAsItWas)
{
    struct Case
    {
        const char* name;
        bool proxyOn, followedOn, innerOn; // innerOn: the value a second proxy follows, when there is one
        bool chained;
    };
    const Case cases[] = {
        {"the followed value switched off by its owner", true, false, true, false},
        {"the proxy switched off", false, true, true, false},
        {"both switched off", false, false, true, false},
        {"both on", true, true, true, false},
        {"the innermost of a chain switched off", true, true, false, true},
        {"the middle of a chain switched off", true, false, true, true},
    };
    const UValueSwitchHold::Switch switches[] = {UValueSwitchHold::kSignals, UValueSwitchHold::kImmediateSignal};
    for (UValueSwitchHold::Switch which : switches) {
        // isOn and setTo hide which of the two switches is meant, so the same cases run for both.
        auto isOn = [which](UValue* v) {
            return which == UValueSwitchHold::kSignals ? v->areSignalsEnabled() : v->hasImmediateSignal();
        };
        auto setTo = [which](UValue* v, bool on) {
            if (which == UValueSwitchHold::kSignals)
                v->enableSignals(on);
            else
                v->setImmediateSignal(on);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (which == UValueSwitchHold::kSignals ? " (signals)" : " (immediate)"));
            auto inner = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
            inner->setValue(4);
            // followed is what the proxy follows directly: the integer itself, or the middle proxy
            // when the case is chained.
            CmRef<UValue> followed = inner;
            CmRef<UValueProxy> middle;
            if (c.chained) {
                middle = CmRef<UValueProxy>::adopt(new UValueProxy(inner));
                followed = middle.get();
            }
            auto proxy = CmRef<UValueProxy>::adopt(new UValueProxy(followed));
            // Outermost first: each switch passes to the values below, which are then set as the case says.
            setTo(proxy, c.proxyOn);
            setTo(followed, c.followedOn);
            if (c.chained)
                setTo(inner, c.innerOn);
            {
                CmCString text;
                proxy->getStringForValue(7, text);
                EXPECT_STREQ("7", text.text());
                // The normalized 1.0 is the top of 0..10, hence "10".
                proxy->getStringForNormalized(1.0f, text);
                EXPECT_STREQ("10", text.text());
            }
            if (which == UValueSwitchHold::kImmediateSignal) {
                // A hold of the immediate switch itself, as the roads that defer a set off the main thread use.
                UValueSwitchHold deferred(proxy, UValueSwitchHold::kImmediateSignal, false);
                // Looked at while the hold exists: switching the proxy off reaches all the way
                // down to the innermost value. The end of the block ends the hold and puts each
                // switch back separately.
                EXPECT_FALSE(isOn(proxy));
                EXPECT_FALSE(isOn(inner));
            }
            EXPECT_EQ(c.proxyOn, isOn(proxy));
            EXPECT_EQ(c.followedOn, isOn(followed));
            if (c.chained) {
                EXPECT_EQ(c.innerOn, isOn(inner));
            }
            // Asking for the texts of 7 and 10 must not leave either number in the value.
            EXPECT_EQ(4, inner->getValue());
        }
    }
}

// Every road that quiets a value for a while puts its signal switch back as the owner left it, the
// value itself and, through a proxy, the value it follows: the text for another value and a dialog
// button's press (its value goes back to its minimum without a signal).
TEST(UValueProxyTest, EveryRoadThatQuietsAValueForAWhilePutsItsSwitchesBack)
{
    struct Road
    {
        const char* name;
        std::function<void(UValue*)> run;
    };
    const Road roads[] = {
        {"the text for another value", [](UValue* v) {
             CmCString text;
             v->getStringForValue(1, text);
         }},
        {"a dialog button's press", [](UValue* v) {
             // The button exists only inside this lambda, so it is gone before the switches are
             // checked.
             auto button = CmRef<UDialogButton>::adopt(new UDialogButton(URect(0, 0, 60, 20), "OK", v));
             button->press();
             EXPECT_EQ(v->getMin(), v->getValue());
         }},
    };
    for (const Road& road : roads) {
        for (bool throughProxy : {false, true}) {
            for (bool ownerOn : {true, false}) {
                SCOPED_TRACE(testing::Message() << road.name << (throughProxy ? " through a proxy" : "")
                                                << (ownerOn ? ", signals on" : ", signals off"));
                auto followed = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
                // Shares the value by taking another reference, whereas adopt in the proxy case
                // takes over the one that comes with new.
                CmRef<UValue> used(followed.get());
                if (throughProxy)
                    used = CmRef<UValue>::adopt(new UValueProxy(followed));
                // Set on the followed value alone and after the proxy was made, so the proxy's own
                // switch stays on.
                followed->enableSignals(ownerOn);
                Watcher watcher(followed);
                road.run(used);
                EXPECT_EQ(ownerOn, followed->areSignalsEnabled());
                // Through a proxy the used value is the proxy, whose switch was never turned off,
                // so it has to be on even when the owner silenced the followed value. Without a
                // proxy both are the same object.
                EXPECT_EQ(throughProxy || ownerOn, used->areSignalsEnabled());
            }
        }
    }
}
