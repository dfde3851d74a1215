#include <gtest/gtest.h>
#include <vector>
#include "ZovZInterfaceRegistry.h"

namespace {

// Identifiers of the test's own, differing in the first or only in the last eight bytes.
IID MakeIid(unsigned long first, unsigned char last) {
    IID iid = {first, 0x1234, 0x5678, {0x90, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, last}};
    return iid;
}

std::vector<IUnknown*> g_calls;
int g_wrapperA, g_wrapperB;

void* FactoryA(IUnknown* p) {
    g_calls.push_back(p);
    return &g_wrapperA;
}
void* FactoryB(IUnknown* p) {
    g_calls.push_back(p);
    return &g_wrapperB;
}

IUnknown* FakeInterface(int n) { return reinterpret_cast<IUnknown*>(static_cast<INT_PTR>(0x1000 + n)); }

// The registry is process-wide: every test starts and ends with it empty.
class ZovZInterfaceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ZovZInterfaceRegistry::Term();
        ZovZInterfaceRegistry::Clear();
        g_calls.clear();
    }
};

}  // namespace

TEST_F(ZovZInterfaceRegistryTest, UnregisteredIdentifierGivesNullAndCallsNothing) {
    const IID iid = MakeIid(1, 1);
    EXPECT_EQ(nullptr, ZovZInterfaceRegistry::Find(&iid));
    EXPECT_EQ(nullptr, ZovZInterfaceRegistry::CreateWrapper(&iid, FakeInterface(1)));
    ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&iid, &FactoryA));
    const IID other = MakeIid(2, 1);
    EXPECT_EQ(nullptr, ZovZInterfaceRegistry::CreateWrapper(&other, FakeInterface(2)));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ZovZInterfaceRegistryTest, WrapperComesFromTheFactoryOfTheIdentifier) {
    const IID a = MakeIid(7, 1), b = MakeIid(7, 2);  // differ only in the last byte
    EXPECT_EQ(1, ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&a, &FactoryA)));
    EXPECT_EQ(1, ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&b, &FactoryB)));
    const IID copyOfB = b;  // matched by value, not by address
    EXPECT_EQ(&g_wrapperB, ZovZInterfaceRegistry::CreateWrapper(&copyOfB, FakeInterface(5)));
    EXPECT_EQ(&g_wrapperA, ZovZInterfaceRegistry::CreateWrapper(&a, FakeInterface(6)));
    ASSERT_EQ(2u, g_calls.size());
    EXPECT_EQ(FakeInterface(5), g_calls[0]);
    EXPECT_EQ(FakeInterface(6), g_calls[1]);
}

TEST_F(ZovZInterfaceRegistryTest, FirstRegistrationOfAnIdentifierWins) {
    const IID a = MakeIid(3, 3);
    const IID sameValue = a;
    ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&a, &FactoryA));
    EXPECT_EQ(1, ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&sameValue, &FactoryB)));
    EXPECT_EQ(1, ZovZInterfaceRegistry::count);
    EXPECT_EQ(&a, ZovZInterfaceRegistry::Find(&a)->iid);
    EXPECT_EQ(&g_wrapperA, ZovZInterfaceRegistry::CreateWrapper(&a, FakeInterface(1)));
}

TEST_F(ZovZInterfaceRegistryTest, GrowsByTenAndKeepsTheOrder) {
    static IID iids[21];
    for (int i = 0; i < 21; ++i)
        iids[i] = MakeIid(100 + i, static_cast<unsigned char>(i));
    ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&iids[0], &FactoryA));
    EXPECT_EQ(10, ZovZInterfaceRegistry::capacity);
    for (int i = 1; i < 21; ++i) {
        ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&iids[i], i % 2 ? &FactoryB : &FactoryA));
        const int expected = i < 10 ? 10 : (i < 20 ? 20 : 30);
        EXPECT_EQ(expected, ZovZInterfaceRegistry::capacity) << "after entry " << i;
    }
    ASSERT_EQ(21, ZovZInterfaceRegistry::count);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(&iids[i], ZovZInterfaceRegistry::records[i].iid);
        EXPECT_EQ(&ZovZInterfaceRegistry::records[i], ZovZInterfaceRegistry::Find(&iids[i]));
    }
}

TEST_F(ZovZInterfaceRegistryTest, InitAndTermFillAndEmptyTheTable) {
    ZovZInterfaceRegistry::Init();
    EXPECT_TRUE(ZovZInterfaceRegistry::initialised);
    const INT32S afterInit = ZovZInterfaceRegistry::count;
    const INT32S capacityAfterInit = ZovZInterfaceRegistry::capacity;
    const ZovZInterfaceRegistryEntry* const recordsAfterInit = ZovZInterfaceRegistry::records;
    ZovZInterfaceRegistry::Init();  // does nothing the second time
    EXPECT_EQ(afterInit, ZovZInterfaceRegistry::count);
    EXPECT_EQ(capacityAfterInit, ZovZInterfaceRegistry::capacity);
    EXPECT_EQ(recordsAfterInit, ZovZInterfaceRegistry::records);
    const IID a = MakeIid(9, 9);
    ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&a, &FactoryA));
    EXPECT_EQ(afterInit + 1, ZovZInterfaceRegistry::count);

    ZovZInterfaceRegistry::Term();
    EXPECT_FALSE(ZovZInterfaceRegistry::initialised);
    EXPECT_EQ(nullptr, ZovZInterfaceRegistry::records);
    EXPECT_EQ(0, ZovZInterfaceRegistry::count);
    EXPECT_EQ(0, ZovZInterfaceRegistry::capacity);
    EXPECT_EQ(nullptr, ZovZInterfaceRegistry::CreateWrapper(&a, FakeInterface(1)));
    ZovZInterfaceRegistry::Term();  // not initialised: nothing

    ZovZInterfaceRegistry::Init();
    EXPECT_EQ(afterInit, ZovZInterfaceRegistry::count);
    EXPECT_TRUE(g_calls.empty());
}

namespace {
int g_hookRuns;
IID g_hookIid = MakeIid(42, 42);
void RegisteringHook() {
    ++g_hookRuns;
    ZovZInterfaceRegistry::Register(ZovZInterfaceRegistryEntry(&g_hookIid, &FactoryA));
}
}  // namespace

// The library that defines the wrappers hands Init its registrations through the hook.
TEST_F(ZovZInterfaceRegistryTest, InitRunsTheHookOncePerFilling) {
    const ZovZInterfaceRegistryInitHook previous = ZovZInterfaceRegistry::initHook;
    ZovZInterfaceRegistry::SetInitHook(&RegisteringHook);
    g_hookRuns = 0;
    ZovZInterfaceRegistry::Init();
    ZovZInterfaceRegistry::Init();
    EXPECT_EQ(1, g_hookRuns);
    EXPECT_EQ(&g_wrapperA, ZovZInterfaceRegistry::CreateWrapper(&g_hookIid, FakeInterface(1)));
    ZovZInterfaceRegistry::Term();
    EXPECT_EQ(nullptr, ZovZInterfaceRegistry::Find(&g_hookIid));
    ZovZInterfaceRegistry::Init();
    EXPECT_EQ(2, g_hookRuns);
    EXPECT_NE(nullptr, ZovZInterfaceRegistry::Find(&g_hookIid));
    ZovZInterfaceRegistry::SetInitHook(previous);
}
