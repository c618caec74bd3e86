#include "analysis/fleet.h"

#include "text/count_text.h"

namespace pyrelite {

namespace {

std::string below_text(const BaselineCheck& check, double fail_below_percent) {
    return "below the baseline by " + number_text(-100.0 * check.against_baseline, "%.1f %%") + " (more than " +
           number_text(fail_below_percent, "%g %%") + ")";
}

}  // namespace

std::string slow_text(const MachineInGroup& m) {
    return "slow for its group: " + number_text(-100.0 * m.against_group, "%.1f %%") + " below the group's median";
}

std::vector<LookAt> machines_to_look_at(const FleetFindings& fleet) {
    std::vector<LookAt> look;
    std::map<std::tuple<std::string, RunType, std::string, std::string, std::int32_t>, std::size_t> index;
    const auto add = [&](const std::string& machine, RunType type, const std::string& version, const std::string& cpu,
                         std::int32_t threads, double median, const std::string& why) {
        const auto [at, added] = index.try_emplace({machine, type, version, cpu, threads}, look.size());
        if (added) {
            look.push_back({machine, type, version, cpu, threads, median, why});
        } else {
            look[at->second].why += "; " + why;
        }
    };
    if (fleet.show_groups) {
        for (const MachineGroup& g : fleet.groups) {
            for (const MachineInGroup& m : g.machines) {
                if (m.slow) add(m.machine, g.type, g.version, g.cpu, g.threads, m.median, slow_text(m));
            }
        }
    }
    for (const BaselineCheck& c : fleet.checks) {
        if (c.below)
            add(c.machine, c.type, c.version, c.cpu, c.threads, c.median, below_text(c, *fleet.fail_below_percent));
    }
    return look;
}

std::map<StandingKey, MachineStanding> standings(const FleetFindings& fleet) {
    std::map<StandingKey, MachineStanding> found;
    if (fleet.show_groups) {
        for (const MachineGroup& g : fleet.groups) {
            for (const MachineInGroup& m : g.machines) {
                MachineStanding& s = found[{g.version, g.type, g.cpu, g.threads, m.machine}];
                s.group = &g;
                s.machine = &m;
            }
        }
    }
    for (const BaselineCheck& c : fleet.checks) found[{c.version, c.type, c.cpu, c.threads, c.machine}].check = &c;
    return found;
}

StandingKey standing_key(const FoundRun& r) {
    return {r.result.version, r.result.type, r.result.system.cpu_name, r.result.threads, machine_of(r)};
}

}  // namespace pyrelite
