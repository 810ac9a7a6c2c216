// Cost of the wire codec on the messages the rooms service relays most: state ticks and RPCs.
#include <benchmark/benchmark.h>

#include "net/wire/RoomsMessages.h"

namespace {

using namespace sa::wire;

void BM_EncodeState(benchmark::State& state) {
    const State tick{42, {false, true, 3.0f}};
    for (auto _ : state) benchmark::DoNotOptimize(Encode(tick));
}
BENCHMARK(BM_EncodeState);

// The message is encoded once, outside the loop, so that only decoding is timed; each pass needs a
// fresh reader because reading moves it through the buffer.
void BM_DecodeState(benchmark::State& state) {
    const auto bytes = Encode(State{42, {false, true, 7.5f}});
    for (auto _ : state) {
        PacketReader r(bytes.data(), bytes.size());
        uint8_t type = 0;
        State s;
        benchmark::DoNotOptimize(r.Next(type) && r.Read(s));
    }
}
BENCHMARK(BM_DecodeState);

void BM_DecodeRpcBatch(benchmark::State& state) {
    PacketWriter w;
    // Sixteen RPCs go into one buffer, alike except for the last argument, which runs from 0 to
    // 15.
    for (int i = 0; i < 16; ++i) w.Add(Rpc{1, RpcTarget::All, 2, "OnEatFood", {int32_t{1}, int32_t{i}}});
    const auto bytes = w.Take();
    for (auto _ : state) {
        PacketReader r(bytes.data(), bytes.size());
        uint8_t type = 0;
        while (r.Next(type)) {
            Rpc m;
            benchmark::DoNotOptimize(r.Read(m));
        }
    }
    // The factor must match the batch size above, or the rate per message comes out wrong.
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_DecodeRpcBatch);

}  // namespace
