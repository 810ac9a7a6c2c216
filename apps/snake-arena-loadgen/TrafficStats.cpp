/*
 * Adds another set of histograms and counts to this one, field by field; a field added to the
 * struct needs its line here, or merging leaves it out.
 */
#include "TrafficStats.h"

namespace sa::loadgen {

void TrafficStats::Merge(const TrafficStats& o) {
    rpcLatency.Merge(o.rpcLatency);
    stateLatency.Merge(o.stateLatency);
    statesSent += o.statesSent;
    rpcsSent += o.rpcsSent;
    statesReceived += o.statesReceived;
    rpcsReceived += o.rpcsReceived;
    statesLost += o.statesLost;
    connectFailures += o.connectFailures;
    refused += o.refused;
    drops += o.drops;
    timeouts += o.timeouts;
    rpcsLost += o.rpcsLost;
    rpcsOutOfOrder += o.rpcsOutOfOrder;
    silentPeers += o.silentPeers;
}

}  // namespace sa::loadgen
