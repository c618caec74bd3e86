#include "report/comparison_writers.h"

#include <nlohmann/json.hpp>

#include "results/json_members.h"

namespace pyrelite {

namespace {

nlohmann::json groups_json(const std::vector<MachineGroup>& groups) {
    nlohmann::json list = nlohmann::json::array();
    for (const MachineGroup& g : groups) {
        nlohmann::json machines = nlohmann::json::array();
        for (const MachineInGroup& m : g.machines) {
            machines.push_back({{"computer_name", m.machine},
                                {"runs", m.runs},
                                {"median", m.median},
                                {"against_group", m.against_group},
                                {"slow_for_group", m.slow}});
        }
        list.push_back({{"version", g.version},
                        {"type", stored_name(g.type)},
                        {"cpu", g.cpu},
                        {"threads", g.threads},
                        {"median", g.spread.median},
                        {"median_absolute_deviation", g.spread.mad},
                        {"noise", g.spread.noise},
                        {"machines", std::move(machines)}});
    }
    return list;
}

nlohmann::json fleet_json(const FleetFindings& fleet) {
    nlohmann::json j;
    if (fleet.show_groups) j["groups"] = groups_json(fleet.groups);
    nlohmann::json look = nlohmann::json::array();
    for (const LookAt& l : machines_to_look_at(fleet)) {
        look.push_back({{"computer_name", l.machine},
                        {"type", stored_name(l.type)},
                        {"version", l.version},
                        {"cpu", l.cpu},
                        {"threads", l.threads},
                        {"median", l.median},
                        {"why", l.why}});
    }
    j["look_at"] = std::move(look);
    if (!fleet.baseline_file.empty()) {
        nlohmann::json machines = nlohmann::json::array();
        for (const BaselineCheck& c : fleet.checks) {
            machines.push_back(
                {{"computer_name", c.machine},
                 {"type", stored_name(c.type)},
                 {"version", c.version},
                 {"cpu", c.cpu},
                 {"threads", c.threads},
                 {"median", c.median},
                  {"baseline_median", number_or_null(c.baseline_median)},
                 {"against_baseline", c.baseline_median ? nlohmann::json(c.against_baseline) : nlohmann::json(nullptr)},
                 {"below", c.below}});
        }
        j["baseline"] = {{"file", fleet.baseline_file},
                         {"fail_below_percent", number_or_null(fleet.fail_below_percent)},
                         {"machines", std::move(machines)}};
    }
    return j;
}

nlohmann::json run_json(const FoundRun& r) {
    nlohmann::json j;
    j["type"] = stored_name(r.result.type);
    j["score"] = r.result.score ? nlohmann::json(*r.result.score) : nlohmann::json(nullptr);
    j["time_seconds"] = r.result.time_seconds;
    j["threads"] = r.result.threads;
    j["cpu"] = r.result.system.cpu_name;
    j["os"] = r.result.system.os_name.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.system.os_name);
    j["date"] = r.result.date;
    j["version"] = r.result.version.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.version);
    j["verified"] = r.result.verified ? nlohmann::json(*r.result.verified) : nlohmann::json(nullptr);
    j["source"] = r.source;
    j["computer_name"] =
        r.result.system.computer_name.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.system.computer_name);
    nlohmann::json flags = nlohmann::json::array();
    for (const EnvironmentFlagText& flag : environment_flag_texts(environment_flags(r))) flags.push_back(flag.name);
    j["flags"] = std::move(flags);
    j["energy_joules"] = number_or_null(r.result.environment.energy_joules);
    j["average_watts"] = number_or_null(r.result.environment.average_watts);
    return j;
}

}  // namespace

void write_comparison_json(const Comparison& c, const FleetFindings& fleet, const std::vector<RunType>& types,
                           CompareBy by, std::ostream& out) {
    nlohmann::json rankings = nlohmann::json::array();
    for (const VersionRankings& v : c.versions) {
        nlohmann::json version{{"version", v.version}};
        for (const RunType type : types) {
            nlohmann::json list = nlohmann::json::array();
            for (const RankedRun& r : v.ranking(type)) {
                nlohmann::json j = run_json(r.run);
                j["rank"] = r.rank;
                j["relative"] = r.relative;
                list.push_back(std::move(j));
            }
            version[stored_name(type)] = std::move(list);
        }
        rankings.push_back(std::move(version));
    }
    const auto with_reasons = [](const std::vector<FoundRun>& runs, std::string FoundRun::*reason) {
        nlohmann::json list = nlohmann::json::array();
        for (const FoundRun& r : runs) {
            nlohmann::json j = run_json(r);
            j["reason"] = r.*reason;
            list.push_back(std::move(j));
        }
        return list;
    };
    nlohmann::json version_not_recorded = nlohmann::json::array();
    for (const FoundRun& r : c.version_not_recorded) version_not_recorded.push_back(run_json(r));
    nlohmann::json document{{"by", by == CompareBy::score ? "score" : "energy"},
                            {"rankings", rankings},
                            {"version_not_recorded", version_not_recorded},
                            {"not_ranked", with_reasons(c.not_ranked, &FoundRun::not_ranked_because)},
                            {"failed_checks", with_reasons(c.failed_checks, &FoundRun::failed_check)}};
    if (by == CompareBy::energy) {
        nlohmann::json unavailable = nlohmann::json::array();
        for (const FoundRun& r : c.energy_not_available) unavailable.push_back(run_json(r));
        document["energy_not_available"] = std::move(unavailable);
    }
    document.update(fleet_json(fleet));
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace pyrelite
