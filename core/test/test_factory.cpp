// WQFactory: element sizes and chunk limits, the order elements are handed out in, chunks growing
// and returned, and the reports of its checks.
#include "pooltestsupport.h"
#include "wqcorefactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace
{
TEST(WQFactory, ElementSizeAndChunkFollowTheLimits)
{
    const struct
    {
        std::size_t size, chunk;
        bool growing;
        std::size_t elementSize, elementChunk;
    } cases[] = {
        {8, 16384, false, 8, 8192}, // at most 65536 bytes a chunk
        {8192, 131072 / 8192, true, 8192, 8},
        {6, 100, false, 8, 128}, // rounded up to 4, and to a pointer; at least 1024 bytes a chunk
        {4, 1, false, 8, 128},
        {100, 1, false, 100, 10},
        {70000, 1, false, 70000, 1}, // above 65536 bytes: one element a chunk
        {300000, 4, true, 300000, 1},
    };
    for (const auto& c : cases)
    {
        AllocatorReports reports;
        WQFactory factory(c.size, c.chunk, c.growing);
        EXPECT_EQ(factory.GetSize(), c.elementSize) << c.size;
        EXPECT_EQ(factory.GetChunk(), c.elementChunk) << c.size;
        // An element must hold the free list's link, a pointer: smaller sizes are reported.
        const std::string tooSmall = "Assertion failed: \"prmSize >= sizeof(void*)\"\n";
        EXPECT_EQ(reports.Texts(), c.size < sizeof(void*) ? tooSmall + tooSmall : "") << c.size;
    }
}

TEST(WQFactory, WithoutFactoriesAnElementIsACHeapBlock)
{
    if (WQPoolFactoriesEnabled())
    {
        GTEST_SKIP() << "factories are in use (WQ_NO_FACTORY is not set)";
    }
    WQFactory factory(64, 16, false);
    auto* elementP = static_cast<unsigned char*>(factory.Allocate(40));
    ASSERT_NE(elementP, nullptr);
    std::memset(elementP, 0x11, 40);
    EXPECT_EQ(factory.GetCounts().totalAllocated, 0u);
    factory.Free(elementP);
}

// The cases below look at the factory's own chunks, which it has only while factories are in use.
class WQFactoryChunks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WQPoolFactoriesEnabled())
        {
            GTEST_SKIP() << "WQ_NO_FACTORY is set: factories hand out C heap blocks";
        }
    }
};

TEST_F(WQFactoryChunks, HandsOutTheHighestAddressFirstAndReusesAFreedElement)
{
    WQFactory factory(64, 16, false);
    char* firstP = static_cast<char*>(factory.Allocate(64));
    char* secondP = static_cast<char*>(factory.Allocate(40));
    ASSERT_NE(firstP, nullptr);
    EXPECT_EQ(firstP - secondP, 64);
    std::memset(firstP, 0x5a, 64);
    factory.Free(firstP);
    EXPECT_EQ(factory.Allocate(64), firstP);
    const WQFactory::Counts counts = factory.GetCounts();
    EXPECT_EQ(counts.totalAllocated, 16u);
    EXPECT_EQ(counts.available, 14u);
    EXPECT_EQ(counts.maxUsed, 2u);
    factory.Free(firstP);
    factory.Free(secondP);
    factory.Free(nullptr);
    EXPECT_EQ(factory.GetCounts().available, 16u);
}

TEST_F(WQFactoryChunks, GrowingChunksDoubleUpToTheLimit)
{
    WQFactory factory(512, 2, true); // 1024 / 512 = 2 elements, at most 128
    std::vector<void*> elements;
    std::vector<std::size_t> chunks;
    for (int i = 0; i < 2 + 4 + 8; ++i)
    {
        elements.push_back(factory.Allocate(512));
        chunks.push_back(factory.GetChunk());
    }
    EXPECT_EQ(chunks.front(), 4u);
    EXPECT_EQ(chunks.back(), 16u);
    EXPECT_EQ(factory.GetCounts().totalAllocated, 14u);
    for (void* elementP : elements)
    {
        factory.Free(elementP);
    }
}

TEST_F(WQFactoryChunks, AfterAPeakOfMoreThanOneChunkTheLastFreeReturnsAllChunks)
{
    WQFactory factory(64, 16, false);
    void* oneP = factory.Allocate(64);
    factory.Free(oneP);
    EXPECT_EQ(factory.GetCounts().totalAllocated, 16u) << "use within one chunk keeps it";

    std::vector<void*> elements;
    for (int i = 0; i < 20; ++i)
    {
        elements.push_back(factory.Allocate(64));
    }
    EXPECT_EQ(factory.GetCounts().totalAllocated, 32u);
    for (void* elementP : elements)
    {
        factory.Free(elementP);
    }
    const WQFactory::Counts counts = factory.GetCounts();
    EXPECT_EQ(counts.totalAllocated, 0u);
    EXPECT_EQ(counts.available, 0u);
    EXPECT_EQ(counts.maxUsed, 20u);

    void* againP = factory.Allocate(64);
    ASSERT_NE(againP, nullptr);
    EXPECT_EQ(factory.GetCounts().totalAllocated, 16u);
    factory.Free(againP);
}

TEST_F(WQFactoryChunks, DestroyedWithAnElementOutReportsAndKeepsItsChunk)
{
    AllocatorReports reports;
    auto* factoryP = new WQFactory(32, 32, false);
    auto* elementP = static_cast<unsigned char*>(factoryP->Allocate(32));
    delete factoryP;
    EXPECT_EQ(reports.Texts(), "Assertion failed: \"totalAllocated_ == available_\"\n");
    // The holder may still use its element: the chunk was not given back to the C heap.
    std::memset(elementP, 0xee, 32);
    EXPECT_EQ(elementP[31], 0xee);
}

TEST(WQFactory, ReportsItsChecksWithoutThrowing)
{
    AllocatorReports reports;
    {
        alignas(WQFactory) unsigned char storage[sizeof(WQFactory)];
        auto* factoryP = new (storage) WQFactory(2, 0, false);
        // Constructed twice at one address without being destroyed: registered once only.
        new (storage) WQFactory(16, 1, false);
        void* elementP = factoryP->Allocate(17);
        factoryP->Free(elementP);
        factoryP->~WQFactory();
    }
    const std::string texts = reports.Texts();
    EXPECT_NE(texts.find("Assertion failed: \"prmSize >= sizeof(void*)\"\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Assertion failed: \"prmChunk > 0\"\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Assertion failed: \"scanP != this\"\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Assertion failed: \"prmSize <= size_\"\n"), std::string::npos) << texts;
}
} // namespace
