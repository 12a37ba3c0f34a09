// SPDX-License-Identifier: MIT
// Helpers for closed sets of record types held in a std::variant: an
// overload set built from lambdas, a visit that needs no exception, and the
// variant whose alternatives are those of two others, in order.
#pragma once

#include <cstddef>
#include <utility>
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

namespace variants_detail {
template <typename Visitor, typename Variant, std::size_t... K>
void visitAlternative(Visitor& visitor, const Variant& value, std::index_sequence<K...>) {
    (void)((value.index() == K && (visitor(*std::get_if<K>(&value)), true)) || ...);
}
}  // namespace variants_detail

// Calls `visitor` with the alternative that `value` holds. Like std::visit,
// it does not compile unless `visitor` takes every alternative; unlike it,
// it has no exception to throw for a variant left valueless (the tools'
// warnings never are), which would cost every run the loader's binding of
// that exception's symbols at start-up.
template <typename Visitor, typename... Kinds>
void visitKind(Visitor&& visitor, const std::variant<Kinds...>& value) {
    variants_detail::visitAlternative(visitor, value, std::index_sequence_for<Kinds...>{});
}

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
