/*
 * Tests CPluginFactory both as a shared instance from getOrCreate and as a local object. A
 * registration helper adds one audio effect class whose creator counts its calls. The tests check
 * reference-counted sharing and rebuilding, instance creation by class id and interface, refused
 * registrations, and class records read by index.
 */
#include "platform/vst3/CPluginFactory.h"

#include "platform/vst3/AudioEffect.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
const FUID effectClass (0x11111111, 0x22222222, 0x33333333, 0x44444444);
// Counts createEffect calls, so a test can see that an instance was made even when none is handed
// out.
int created = 0;

FUnknown* createEffect (void*)
{
    ++created;
    return static_cast<Vst::IAudioProcessor*> (new Vst::AudioEffect());
}

void registerEffect (CPluginFactory& factory)
{
    TUID cid;
    effectClass.toTUID (cid);
    // The name ends in a two-byte UTF-8 sequence that the Unicode record must turn into the single
    // UTF-16 unit checked at index 7.
    factory.registerClass (PClassInfo2 (cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Effect \xC3\xA9", 0, "Fx",
                                        "Vendor", "1.0", "VST 3.6.12"),
                           createEffect);
}

const PFactoryInfo vendorInfo ("Vendor", "https://example.invalid", "mail@example.invalid", PFactoryInfo::kUnicode);
}

TEST (CPluginFactoryTest, KeepsOneFactoryWhileReferencedAndBuildsANewOneAfterTheLastRelease)
{
    IPluginFactory* first = CPluginFactory::getOrCreate (vendorInfo, registerEffect);
    IPluginFactory* second = CPluginFactory::getOrCreate (vendorInfo, registerEffect);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    // Both calls return the same factory with one reference each: the first release leaves 1 and
    // the second 0. After that, getOrCreate must build a new factory and register its class again.
    EXPECT_EQ (second->release(), 1u);
    EXPECT_EQ (first->release(), 0u);

    // Under AddressSanitizer, handing out the freed factory would fail here.
    IPluginFactory* renewed = CPluginFactory::getOrCreate (vendorInfo, registerEffect);
    ASSERT_NE (renewed, nullptr);
    PFactoryInfo info;
    EXPECT_EQ (renewed->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Vendor");
    EXPECT_EQ (renewed->countClasses(), 1);
    EXPECT_EQ (renewed->release(), 0u);
}

TEST (CPluginFactoryTest, MakesInstancesByClassIdAndNothingForUnknownIds)
{
    CPluginFactory factory (vendorInfo);
    registerEffect (factory);
    TUID cid;
    effectClass.toTUID (cid);

    void* object = nullptr;
    // The caller gets the returned reference; releasing it to 0 shows the factory holds no other
    // reference.
    ASSERT_EQ (factory.createInstance (cid, Vst::IComponent::iid, &object), kResultOk);
    ASSERT_NE (object, nullptr);
    EXPECT_EQ (static_cast<Vst::IComponent*> (object)->release(), 0u);

    const TUID unknown = INLINE_UID (1, 2, 3, 4);
    // The out pointer is preset to a non-null value, so the check after the call shows that a
    // failure writes nullptr into it.
    object = &factory;
    EXPECT_EQ (factory.createInstance (unknown, Vst::IComponent::iid, &object), kNoInterface);
    EXPECT_EQ (object, nullptr);

    // The instance made for an interface it lacks is released again (LeakSanitizer sees any leak).
    const int before = created;
    object = &factory;
    EXPECT_EQ (factory.createInstance (cid, Vst::IEditController::iid, &object), kNoInterface);
    EXPECT_EQ (object, nullptr);
    EXPECT_EQ (created, before + 1);

    EXPECT_EQ (factory.createInstance (nullptr, Vst::IComponent::iid, &object), kInvalidArgument);
    EXPECT_EQ (factory.createInstance (cid, Vst::IComponent::iid, nullptr), kInvalidArgument);
}

TEST (CPluginFactoryTest, ClassRecordsAnswerByIndexOnly)
{
    CPluginFactory factory (vendorInfo);
    registerEffect (factory);
    TUID cid;
    effectClass.toTUID (cid);
    // A second registration of the same class id is refused, and so is a new id with no creator.
    EXPECT_FALSE (factory.registerClass (PClassInfo2 (cid, 1, "x", "y", 0, "", "", "", ""), createEffect));
    const TUID other = INLINE_UID (9, 9, 9, 9);
    EXPECT_FALSE (factory.registerClass (PClassInfo2 (other, 1, "x", "y", 0, "", "", "", ""), nullptr));

    PClassInfo info;
    PClassInfo2 info2;
    PClassInfoW infoW;
    EXPECT_EQ (factory.getClassInfo (0, &info), kResultOk);
    EXPECT_STREQ (info.category, kVstAudioEffectClass);
    EXPECT_EQ (factory.getClassInfo2 (0, &info2), kResultOk);
    EXPECT_STREQ (info2.sdkVersion, "VST 3.6.12");
    ASSERT_EQ (factory.getClassInfoUnicode (0, &infoW), kResultOk);
    EXPECT_EQ (infoW.name[7], char16 (0xE9));
    EXPECT_EQ (infoW.name[8], 0);
    // Indices -1 and 1 lie outside the single registered class, and all three record kinds refuse
    // them.
    for (int32 index : { -1, 1 })
    {
        EXPECT_EQ (factory.getClassInfo (index, &info), kInvalidArgument);
        EXPECT_EQ (factory.getClassInfo2 (index, &info2), kInvalidArgument);
        EXPECT_EQ (factory.getClassInfoUnicode (index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ (factory.getClassInfo (0, nullptr), kInvalidArgument);
    EXPECT_EQ (factory.setHostContext (nullptr), kInvalidArgument);
}
