#pragma once
// A small real library shared by the grid's tests: six titles in two
// folders (one named in two cases), two composers, covers on some, opened on
// an application context's worker with a queue that plays nothing.
#include "AppContext.h"
#include "FakeEngine.h"
#include "LibTestEnv.h"
#include "LibraryRequests.h"
#include "player/QueueView.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QMimeData;

namespace gridtest {

constexpr int kTimeout = 60000;

class GridFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Runs a requery on the context's worker and waits for its titles.
    quint64 requery(const quorvel::context::TSelectionRequest& fRequest);
    quint64 reloadAll() { return requery(quorvel::context::TSelectionRequest::ReloadAll()); }
    // Waits until the worker ran every request made so far.
    void drain();
    // The queue's titles in play order.
    QStringList queueTitles() const;
    // Dragged data dropped on a queue list: the region it names (esrcNone
    // when the list refused it).
    static TQueueView::TSource dropOnQueue(const QMimeData& fMime);

    static libtest::TLibEnv* gEnv;
    std::unique_ptr<quorvel::context::TAppContext> oContext;
    TFakeEngine* oEngine = nullptr;
    QStringList oMessages;
};

} // namespace gridtest
