/*
 * Shares one module copy across a test suite, made before its first test and released after its
 * last. Each test gets its own effect instance, created against a freshly reset recording host and
 * closed through dispatch in TearDown, which expects 1.
 */
#include "tests/module/ModuleFixture.h"

std::unique_ptr<ModuleCopy> ModuleFixture::module;

void ModuleFixture::SetUpTestSuite() {
    module = std::make_unique<ModuleCopy>();
}

void ModuleFixture::TearDownTestSuite() {
    module.reset();
}

void ModuleFixture::SetUp() {
    ASSERT_TRUE(module->loaded()) << "cannot load " << module->path();
    VstEntry entry = module->entry("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    RecordingHost::reset();
    effect = entry(RecordingHost::callback);
    ASSERT_NE(effect, nullptr);
}

void ModuleFixture::TearDown() {
    if (effect != nullptr) {
        EXPECT_EQ(dispatch(effClose), 1);
        effect = nullptr;
    }
}

VstIntPtr ModuleFixture::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}
