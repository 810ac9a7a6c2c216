/*
 * Turns one snapshot of the services' figures into the Prometheus text exposition format. The
 * caller passes a filled ServicesMetrics, and the text is built by appending to a single string:
 * node totals for rooms first, then the same kind of figures per shard, the cluster's if there is
 * one, and chat last. Nothing is kept between calls, so counters rise only because the services'
 * own figures do. Metric names and label names are what dashboards and alerts refer to, so
 * renaming one breaks them.
 */
#include <fmt/format.h>

#include "services/host/ServicesHost.h"

namespace sa {

namespace {

// Appends one metric with its help and type lines.
void Add(std::string& out, const char* name, const char* type, const char* help, const std::uint64_t value) {
    // Name, help and type go in unescaped, so they must be plain literals without line breaks or
    // backslashes. For a gauge named snake_arena_rooms_rooms with the value 3, the last of the
    // three lines is "snake_arena_rooms_rooms 3".
    fmt::format_to(std::back_inserter(out), "# HELP {0} {1}\n# TYPE {0} {2}\n{0} {3}\n", name, help, type, value);
}

// One labelled sample per shard, under one help and type line.
void AddPerShard(std::string& out, const char* name, const char* type, const char* help,
                 const std::vector<rooms::RoomsServerMetrics>& shards, std::uint64_t rooms::RoomsServerMetrics::*field) {
    // HELP and TYPE may appear only once per metric name, so they stand outside the loop and the
    // samples follow them as one group.
    fmt::format_to(std::back_inserter(out), "# HELP {0} {1}\n# TYPE {0} {2}\n", name, help, type);
    // The label is the position in the vector, so the order of the shards must stay the same from
    // scrape to scrape or their series would swap. Doubled braces print as single ones: shard 1
    // with 4 rooms gives snake_arena_shard_rooms{shard="1"} 4.
    for (std::size_t i = 0; i < shards.size(); ++i) fmt::format_to(std::back_inserter(out), "{}{{shard=\"{}\"}} {}\n", name, i, shards[i].*field);
}

// A label value as the exposition format quotes it.
std::string LabelValue(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // Backslash and double quote get a backslash in front and are then copied by the else
        // below, so a"b becomes a\"b.
        if (ch == '\\' || ch == '"') out += '\\';
        // A raw line break would end the sample in the middle of its label, so it is written as a
        // backslash and the letter n.
        if (ch == '\n') out += "\\n";
        else out += ch;
    }
    return out;
}

void AddCluster(std::string& out, const ClusterMetrics& c) {
    // A sample's value can only be a number, so the node's id travels as a label on a constant 1.
    fmt::format_to(std::back_inserter(out), "# HELP snake_arena_cluster_node This node's id in the cluster.\n"
                                            "# TYPE snake_arena_cluster_node gauge\nsnake_arena_cluster_node{{node=\"{}\"}} 1\n",
                   LabelValue(c.nodeId));
    // Counted by the node's renewals rather than at scrape time, so it can lag behind by a renewal
    // interval, or longer while Redis is away.
    Add(out, "snake_arena_cluster_live_nodes", "gauge", "Nodes of the cluster alive at the last renewal.", c.liveNodes);
    // ServicesHost::Metrics falls back to this node's own players while Redis is unreachable, so a
    // sudden fall here should be read together with the reachable gauge below.
    Add(out, "snake_arena_cluster_players_in_rooms", "gauge", "Players in rooms over every node of the cluster.", c.clusterPlayers);
    Add(out, "snake_arena_cluster_redis_reachable", "gauge", "1 while the cluster's Redis answers.", c.redisReachable ? 1 : 0);
    Add(out, "snake_arena_cluster_registrations_total", "counter", "Times this node registered: at start and after every Redis restart.",
        c.registrations);
}

}  // namespace

// Works only on the snapshot it is given, so no service is touched and no lock is taken here.
// Every counter's name ends in _total and no gauge's does; a new metric should follow that.
std::string PrometheusText(const ServicesMetrics& metrics) {
    std::string out;
    // Already summed over the shards by ServicesHost::Metrics; do not add metrics.shards to it
    // again.
    const rooms::RoomsServerMetrics& r = metrics.rooms;
    Add(out, "snake_arena_rooms_connected_peers", "gauge", "Peers connected to the rooms service.", r.connectedPeers);
    Add(out, "snake_arena_rooms_rooms", "gauge", "Open rooms.", r.rooms);
    Add(out, "snake_arena_rooms_players_in_rooms", "gauge", "Players in rooms.", r.playersInRooms);
    Add(out, "snake_arena_rooms_messages_in_total", "counter", "Messages received by the rooms service.", r.messagesIn);
    Add(out, "snake_arena_rooms_messages_out_total", "counter", "Messages sent by the rooms service.", r.messagesOut);
    Add(out, "snake_arena_rooms_bytes_in_total", "counter", "Bytes received by the rooms service.", r.bytesIn);
    Add(out, "snake_arena_rooms_bytes_out_total", "counter", "Bytes sent by the rooms service.", r.bytesOut);
    Add(out, "snake_arena_rooms_refused_connects_total", "counter", "Connects the rooms service refused.",
        r.refusedConnects);
    Add(out, "snake_arena_rooms_dropped_peers_total", "counter", "Peers the rooms service dropped for a rule.",
        r.droppedPeers);
    Add(out, "snake_arena_rooms_refused_messages_total", "counter", "Messages the rooms service refused.",
        r.refusedMessages);
    Add(out, "snake_arena_rooms_dropped_slow_peers_total", "counter",
        "Peers the rooms service dropped because they could not keep up.", r.droppedSlowPeers);
    Add(out, "snake_arena_rooms_refused_joins_total", "counter", "Joins the rooms service refused for a budget.",
        r.refusedJoins);

    Add(out, "snake_arena_rooms_datagrams_out_total", "counter", "UDP datagrams sent by the rooms service.", r.datagramsOut);
    Add(out, "snake_arena_rooms_handed_over_total", "counter", "Joins handed to another shard or node.", r.handedOver);
    Add(out, "snake_arena_rooms_handed_to_nodes_total", "counter", "Joins handed to another node of the cluster.", r.handedToNodes);
    Add(out, "snake_arena_rooms_refused_seats_total", "counter", "Seat tokens refused: unknown, used, expired or another player's.",
        r.refusedSeats);
    // Taken from the length of the per-shard list, so it matches the number of samples under each
    // shard metric below.
    Add(out, "snake_arena_rooms_shards", "gauge", "Room shards in this node.", metrics.shards.size());
    using M = rooms::RoomsServerMetrics;
    const auto& shards = metrics.shards;
    // ServicesHost::Metrics builds the node totals from the very copies listed here, so within one
    // scrape the shard samples add up to the matching snake_arena_rooms_ figure. Passing a pointer
    // to the field lets one helper serve them all.
    AddPerShard(out, "snake_arena_shard_connected_peers", "gauge", "Peers connected to the shard.", shards, &M::connectedPeers);
    AddPerShard(out, "snake_arena_shard_rooms", "gauge", "Rooms on the shard.", shards, &M::rooms);
    AddPerShard(out, "snake_arena_shard_players_in_rooms", "gauge", "Players in the shard's rooms.", shards, &M::playersInRooms);
    AddPerShard(out, "snake_arena_shard_messages_in_total", "counter", "Messages the shard received.", shards, &M::messagesIn);
    AddPerShard(out, "snake_arena_shard_messages_out_total", "counter", "Messages the shard sent.", shards, &M::messagesOut);
    AddPerShard(out, "snake_arena_shard_bytes_in_total", "counter", "Bytes the shard received.", shards, &M::bytesIn);
    AddPerShard(out, "snake_arena_shard_bytes_out_total", "counter", "Bytes the shard sent.", shards, &M::bytesOut);
    // Exported per shard only: the sum in metrics.rooms.peerSlots has no line of its own above.
    AddPerShard(out, "snake_arena_shard_peer_slots", "gauge", "ENet peer slots the shard's host walks.", shards, &M::peerSlots);
    AddPerShard(out, "snake_arena_shard_datagrams_out_total", "counter", "UDP datagrams the shard sent.", shards, &M::datagramsOut);

    // A single-process run has no cluster figures, and these metrics are then absent rather than
    // zero, so an alert on a zero reachable gauge stays quiet there.
    if (metrics.cluster) AddCluster(out, *metrics.cluster);

    // Chat runs as one server per node, not per shard, so its figures carry no label.
    const chat::ChatServerMetrics& c = metrics.chat;
    Add(out, "snake_arena_chat_peers", "gauge", "Peers connected to the chat service.", c.peers);
    Add(out, "snake_arena_chat_users", "gauge", "Authenticated chat users.", c.users);
    Add(out, "snake_arena_chat_channels", "gauge", "Chat channels kept.", c.channels);
    Add(out, "snake_arena_chat_connects_total", "counter", "Chat users that authenticated.", c.connects);
    Add(out, "snake_arena_chat_refused_total", "counter", "Chat peers refused.", c.refused);
    Add(out, "snake_arena_chat_dropped_total", "counter", "Chat peers dropped for a rule.", c.dropped);
    Add(out, "snake_arena_chat_malformed_total", "counter", "Malformed chat packets.", c.malformed);
    Add(out, "snake_arena_chat_rate_limited_total", "counter", "Chat operations refused by the rate limit.",
        c.rateLimited);
    Add(out, "snake_arena_chat_published_total", "counter", "Channel messages published.", c.published);
    Add(out, "snake_arena_chat_private_messages_total", "counter", "Private messages sent.", c.privateMessages);
    Add(out, "snake_arena_chat_packets_in_total", "counter", "Packets received by the chat service.", c.packetsIn);
    Add(out, "snake_arena_chat_packets_out_total", "counter", "Packets sent by the chat service.", c.packetsOut);
    Add(out, "snake_arena_chat_bytes_in_total", "counter", "Bytes received by the chat service.", c.bytesIn);
    Add(out, "snake_arena_chat_bytes_out_total", "counter", "Bytes sent by the chat service.", c.bytesOut);
    // Unlike the cluster block above, these four lines are written with or without a cluster.
    Add(out, "snake_arena_chat_cluster_up", "gauge", "1 while chat reaches the other nodes through Redis.", c.bridgeUp);
    Add(out, "snake_arena_chat_cluster_in_total", "counter", "Chat deliveries that came from other nodes.", c.bridgeIn);
    Add(out, "snake_arena_chat_cluster_out_total", "counter", "Chat deliveries handed to other nodes.", c.bridgeOut);
    Add(out, "snake_arena_chat_cluster_failures_total", "counter", "Chat calls to Redis that failed.", c.bridgeFailures);
    return out;
}

}  // namespace sa
