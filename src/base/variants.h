// SPDX-License-Identifier: MIT
// Two helpers for closed sets of record types held in a std::variant: an
// overload set built from lambdas, for std::visit, and the variant whose
// alternatives are those of two others, in order.
#pragma once

#include <variant>

namespace cellpack {

// std::visit(Overloaded{[](const A&) {...}, [](const B&) {...}}, value): a
// type of the variant that no lambda takes does not compile.
template <typename... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
template <typename... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

template <typename First, typename Second>
struct JoinedVariantOf;
template <typename... First, typename... Second>
struct JoinedVariantOf<std::variant<First...>, std::variant<Second...>> {
    using type = std::variant<First..., Second...>;
};

// std::variant<A, B, C, D> for std::variant<A, B> and std::variant<C, D>.
template <typename First, typename Second>
using JoinedVariant = typename JoinedVariantOf<First, Second>::type;

}  // namespace cellpack
