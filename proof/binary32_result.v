(* What the binary32 result says about cos x, given only that the binary64
   sum the kernel rounds to binary32 lies within E of it.  cosdf-prove --coq
   checks this file on its own, then instantiates it (kernel_result.v) with
   the E that Gappa's and CoqInterval's proofs give for each rounding mode.

   For any real c in [1/2, 1] (cos x on |x| <= pi/4 lies in [sqrt(2)/2, 1])
   and any real s with |s - c| <= E, E below half the spacing 2^-24 of
   binary32 values on [1/2, 1), Flocq's binary32 roundings
   (round radix2 (FLT_exp (-149) 24)) satisfy:
   - round to nearest, ties to even: |round s - c| <= 2^-25 + E, that is
     within 1/2 + E/ulp of c with ulp = 2^-24.  For s below 1 the rounding
     error is at most half of ulp s <= 2^-24; above 1 the spacing doubles,
     but there 1 itself is the nearest candidate, within E of s and of c.
   - a result other than the correctly rounded round c needs a binary32
     midpoint (f + succ f)/2 between s and c, so within E of c.
   - rounding down, up or toward zero: a result other than round c needs a
     binary32 value between s and c, so within E of c; two binary32 values
     near [1/2, 1] are at least 2^-25 apart, so there is only one, and the
     result is the successor or the predecessor of round c.  This holds on
     either side of 1 and of 1/2, where the spacing changes. *)
From Coq Require Import Reals Lra Lia ZArith.
(* No cache files of lia in the folder coqc runs in. *)
Unset Lia Cache.
From Flocq Require Import Core.
Open Scope R_scope.

#[export] Instance binary32_prec : Prec_gt_0 24 := eq_refl.
Notation fexp32 := (FLT_exp (-149) 24).
Notation binary32 := (generic_format radix2 fexp32).
Notation succ32 := (succ radix2 fexp32).
Notation pred32 := (pred radix2 fexp32).
(* The spacing of binary32 values on [1/2, 1). *)
Notation ulp32 := (bpow radix2 (-24)).

Lemma bpow_m2 : bpow radix2 (-2) = /4.
Proof. simpl. unfold Z.pow_pos; simpl. lra. Qed.
Lemma bpow_m25_small : bpow radix2 (-25) <= /4.
Proof. rewrite <- bpow_m2. apply bpow_le. lia. Qed.
Lemma half_ulp32 : /2 * ulp32 = bpow radix2 (-25).
Proof.
  change (-24)%Z with (-25 + 1)%Z. rewrite bpow_plus. simpl (bpow radix2 1). unfold Z.pow_pos; simpl. lra.
Qed.

(* Every binary32 value, 0 included, lies below its successor. *)
Lemma succ32_gt : forall f, f < succ32 f.
Proof.
  intros f. destruct (Req_dec f 0) as [->|Hf].
  - rewrite succ_eq_pos by lra. rewrite ulp_FLT_0 by exact binary32_prec.
    pose proof (bpow_gt_0 radix2 (-149)). lra.
  - apply succ_gt_id. exact Hf.
Qed.

(* Two binary32 values from 1/4 on are at least 2^-25 apart: from there the
   spacing is 2^-25 or more. *)
Lemma spacing : forall f g, binary32 f -> binary32 g -> /4 <= f < g -> bpow radix2 (-25) <= g - f.
Proof.
  intros f g Ff Fg [Hf Hfg].
  assert (Hs := succ_le_lt radix2 fexp32 f g Ff Fg Hfg).
  rewrite succ_eq_pos in Hs by lra. rewrite ulp_neq_0 in Hs by lra.
  assert (Hm : (-1 <= mag radix2 f)%Z).
  { apply mag_ge_bpow. rewrite Rabs_pos_eq by lra. change (-1 - 1)%Z with (-2)%Z. rewrite bpow_m2. exact Hf. }
  assert (bpow radix2 (-25) <= bpow radix2 (cexp radix2 fexp32 f)).
  { apply bpow_le. unfold cexp, FLT_exp. lia. }
  lra.
Qed.

(* Round to nearest: the result is within 2^-25 + E of c. *)
Theorem nearest_error : forall c s E, 1/2 <= c <= 1 -> E <= bpow radix2 (-25) -> Rabs (s - c) <= E ->
  Rabs (round radix2 fexp32 ZnearestE s - c) <= /2 * ulp32 + E.
Proof.
  intros c s E Hc HE Hs.
  pose proof bpow_m25_small as Hq.
  assert (Hsc : c - E <= s <= c + E) by (apply Rabs_le_inv in Hs; lra).
  replace (round radix2 fexp32 ZnearestE s - c) with ((round radix2 fexp32 ZnearestE s - s) + (s - c)) by ring.
  eapply Rle_trans. apply Rabs_triang. apply Rplus_le_compat; [ | exact Hs ].
  destruct (Rlt_or_le s 1) as [Hs1|Hs1].
  - (* Below 1, ulp s <= 2^-24. *)
    eapply Rle_trans. apply (error_le_half_ulp radix2 fexp32 (fun x => negb (Z.even x)) s).
    apply Rmult_le_compat_l. lra.
    rewrite ulp_neq_0 by lra. apply bpow_le. unfold cexp, FLT_exp.
    assert (mag radix2 s <= 0)%Z.
    { apply mag_le_bpow. lra. rewrite Rabs_pos_eq by lra. simpl. exact Hs1. }
    lia.
  - (* From 1 on, 1 is a candidate, within s - 1 <= s - c <= E. *)
    destruct (round_N_pt radix2 fexp32 (fun x => negb (Z.even x)) s) as [_ Hn].
    eapply Rle_trans. apply (Hn 1). apply (generic_format_FLT_bpow radix2 (-149) 24 0%Z). lia.
    rewrite half_ulp32. rewrite Rabs_minus_sym, Rabs_pos_eq; lra.
Qed.

(* Round to nearest from a <= b to two different results: the midpoint
   above the one of a lies between them. *)
Lemma nearest_split : forall a b, a <= b ->
  round radix2 fexp32 ZnearestE a <> round radix2 fexp32 ZnearestE b ->
  let u := round radix2 fexp32 ZnearestE a in a <= (u + succ32 u) / 2 <= b.
Proof.
  intros a b Hab Hne u.
  set (v := round radix2 fexp32 ZnearestE b) in Hne.
  assert (Huv : u < v).
  { assert (H : u <= v) by (apply round_le; auto with typeclass_instances).
    destruct (Rle_lt_or_eq_dec u v H) as [H'|H']; [ exact H' | contradiction ]. }
  assert (Fu : binary32 u) by (apply generic_format_round; auto with typeclass_instances).
  assert (Fv : binary32 v) by (apply generic_format_round; auto with typeclass_instances).
  assert (Hsv := succ_le_lt radix2 fexp32 u v Fu Fv Huv).
  assert (Hsu := succ32_gt u).
  destruct (round_N_pt radix2 fexp32 (fun x => negb (Z.even x)) a) as [_ Ha].
  destruct (round_N_pt radix2 fexp32 (fun x => negb (Z.even x)) b) as [_ Hb].
  fold u in Ha. fold v in Hb. split.
  - (* Above the midpoint, a would be nearer to succ u than to u. *)
    destruct (Rle_or_lt a ((u + succ32 u) / 2)) as [H|H]. exact H. exfalso.
    specialize (Ha (succ32 u) (generic_format_succ radix2 fexp32 u Fu)).
    revert Ha. unfold Rabs. repeat destruct Rcase_abs; lra.
  - (* Below it, b would be nearer to u than to v >= succ u. *)
    destruct (Rle_or_lt ((u + succ32 u) / 2) b) as [H|H]. exact H. exfalso.
    specialize (Hb u Fu). revert Hb. unfold Rabs. repeat destruct Rcase_abs; lra.
Qed.

(* Round to nearest: a result other than round c needs a binary32 midpoint
   within |s - c| of c. *)
Theorem nearest_midpoint : forall c s,
  round radix2 fexp32 ZnearestE s <> round radix2 fexp32 ZnearestE c ->
  exists f, binary32 f /\ Rabs (c - (f + succ32 f) / 2) <= Rabs (s - c).
Proof.
  intros c s Hne. destruct (Rle_or_lt s c) as [H|H].
  - exists (round radix2 fexp32 ZnearestE s). split.
    apply generic_format_round; auto with typeclass_instances.
    pose proof (nearest_split s c H Hne) as Hm. simpl in Hm.
    unfold Rabs; repeat destruct Rcase_abs; lra.
  - exists (round radix2 fexp32 ZnearestE c). split.
    apply generic_format_round; auto with typeclass_instances.
    pose proof (nearest_split c s (Rlt_le _ _ H) (not_eq_sym Hne)) as Hm. simpl in Hm.
    unfold Rabs; repeat destruct Rcase_abs; lra.
Qed.

(* Rounding down from 1/4 <= a <= b, less than 2^-25 apart, to two different
   results: the result of b lies in (a, b], and the result of a is its
   predecessor. *)
Lemma down_split : forall a b, /4 <= a <= b -> b - a < bpow radix2 (-25) ->
  round radix2 fexp32 Zfloor a <> round radix2 fexp32 Zfloor b ->
  let f := round radix2 fexp32 Zfloor b in a < f <= b /\ round radix2 fexp32 Zfloor a = pred32 f.
Proof.
  intros a b Hab Hd Hne f.
  set (d := round radix2 fexp32 Zfloor a) in *.
  destruct (round_DN_pt radix2 fexp32 a) as [Fd [Hda Hmax]]. fold d in Fd, Hda, Hmax.
  destruct (round_DN_pt radix2 fexp32 b) as [Ff [Hfb _]]. fold f in Ff, Hfb.
  assert (Hdf : d < f).
  { assert (H : d <= f) by (apply round_le; auto with typeclass_instances; lra).
    destruct (Rle_lt_or_eq_dec d f H) as [H'|H']; [ exact H' | contradiction ]. }
  assert (Haf : a < f).
  { destruct (Rle_or_lt f a) as [H|H]. exfalso. pose proof (Hmax f Ff H). lra. exact H. }
  split. split; assumption.
  assert (Fp := generic_format_pred radix2 fexp32 f Ff).
  assert (Hp := pred_lt_id radix2 fexp32 f ltac:(lra)).
  assert (Hpa : pred32 f <= a).
  { destruct (Rle_or_lt (pred32 f) a) as [H|H]. exact H. exfalso.
    pose proof (spacing (pred32 f) f Fp Ff ltac:(lra)). lra. }
  apply Rle_antisym.
  - apply pred_ge_gt; auto with typeclass_instances.
  - apply Hmax; assumption.
Qed.

(* Rounding up from 1/4 <= a <= b, less than 2^-25 apart, to two different
   results: the result of a lies in [a, b), and the result of b is its
   successor. *)
Lemma up_split : forall a b, /4 <= a <= b -> b - a < bpow radix2 (-25) ->
  round radix2 fexp32 Zceil a <> round radix2 fexp32 Zceil b ->
  let f := round radix2 fexp32 Zceil a in a <= f < b /\ round radix2 fexp32 Zceil b = succ32 f.
Proof.
  intros a b Hab Hd Hne f.
  set (u := round radix2 fexp32 Zceil b) in *.
  destruct (round_UP_pt radix2 fexp32 b) as [Fu [Hbu Hmin]]. fold u in Fu, Hbu, Hmin.
  destruct (round_UP_pt radix2 fexp32 a) as [Ff [Haf _]]. fold f in Ff, Haf.
  assert (Hfu : f < u).
  { assert (H : f <= u) by (apply round_le; auto with typeclass_instances; lra).
    destruct (Rle_lt_or_eq_dec f u H) as [H'|H']; [ exact H' | contradiction ]. }
  assert (Hfb : f < b).
  { destruct (Rle_or_lt b f) as [H|H]. exfalso. pose proof (Hmin f Ff H). lra. exact H. }
  split. split; assumption.
  assert (Fs := generic_format_succ radix2 fexp32 f Ff).
  assert (Hs := succ32_gt f).
  assert (Hbs : b <= succ32 f).
  { destruct (Rle_or_lt b (succ32 f)) as [H|H]. exact H. exfalso.
    pose proof (spacing f (succ32 f) Ff Fs ltac:(lra)). lra. }
  apply Rle_antisym.
  - apply Hmin; assumption.
  - apply succ_le_lt; auto with typeclass_instances.
Qed.

(* What a directed rounding rnd of s instead of c says: a result other than
   round c needs a binary32 value within E of c, and is then the successor
   or the predecessor of round c. *)
Definition misrounded_neighbour (rnd : R -> Z) (s c E : R) : Prop :=
  round radix2 fexp32 rnd s <> round radix2 fexp32 rnd c ->
  (exists f, binary32 f /\ Rabs (c - f) <= E) /\
  (round radix2 fexp32 rnd s = succ32 (round radix2 fexp32 rnd c) \/
   round radix2 fexp32 rnd s = pred32 (round radix2 fexp32 rnd c)).

(* That holds for rounding down, up and toward zero. *)
Theorem directed_neighbour : forall c s E rnd, 1/2 <= c <= 1 -> E < bpow radix2 (-25) ->
  Rabs (s - c) <= E -> rnd = Zfloor \/ rnd = Zceil \/ rnd = Ztrunc -> misrounded_neighbour rnd s c E.
Proof.
  intros c s E rnd Hc HE Hs Hrnd Hne.
  pose proof bpow_m25_small as Hq.
  assert (Hsc : c - E <= s <= c + E) by (apply Rabs_le_inv in Hs; lra).
  assert (Hdown : round radix2 fexp32 Zfloor s <> round radix2 fexp32 Zfloor c ->
    (exists f, binary32 f /\ Rabs (c - f) <= E) /\
    (round radix2 fexp32 Zfloor s = succ32 (round radix2 fexp32 Zfloor c) \/
     round radix2 fexp32 Zfloor s = pred32 (round radix2 fexp32 Zfloor c))).
  { intros Hn. destruct (Rle_or_lt s c) as [H|H].
    - destruct (down_split s c ltac:(lra) ltac:(lra) Hn) as [Hf Hp].
      split. exists (round radix2 fexp32 Zfloor c). split.
      apply generic_format_round; auto with typeclass_instances.
      rewrite Rabs_pos_eq; lra. right. exact Hp.
    - destruct (down_split c s ltac:(lra) ltac:(lra) (not_eq_sym Hn)) as [Hf Hp].
      split. exists (round radix2 fexp32 Zfloor s). split.
      apply generic_format_round; auto with typeclass_instances.
      rewrite Rabs_minus_sym, Rabs_pos_eq; lra.
      left. rewrite Hp, succ_pred; [ reflexivity | .. ]; try apply generic_format_round; auto with typeclass_instances. }
  destruct Hrnd as [ -> | [ -> | -> ] ].
  - exact (Hdown Hne).
  - destruct (Rle_or_lt s c) as [H|H].
    + destruct (up_split s c ltac:(lra) ltac:(lra) Hne) as [Hf Hp].
      split. exists (round radix2 fexp32 Zceil s). split.
      apply generic_format_round; auto with typeclass_instances.
      rewrite Rabs_pos_eq; lra.
      right. rewrite Hp, pred_succ; [ reflexivity | .. ]; try apply generic_format_round; auto with typeclass_instances.
    + destruct (up_split c s ltac:(lra) ltac:(lra) (not_eq_sym Hne)) as [Hf Hp].
      split. exists (round radix2 fexp32 Zceil c). split.
      apply generic_format_round; auto with typeclass_instances.
      rewrite Rabs_minus_sym, Rabs_pos_eq; lra. left. exact Hp.
  - (* Toward zero is down for these positive values. *)
    rewrite !round_ZR_DN in * by lra. exact (Hdown Hne).
Qed.

(* The three statements together, for any E below 2^-25, half an ulp. *)
Theorem binary32_result : forall c s E, 1/2 <= c <= 1 -> E < bpow radix2 (-25) -> Rabs (s - c) <= E ->
  Rabs (round radix2 fexp32 ZnearestE s - c) <= /2 * ulp32 + E /\
  (round radix2 fexp32 ZnearestE s <> round radix2 fexp32 ZnearestE c ->
   exists f, binary32 f /\ Rabs (c - (f + succ32 f) / 2) <= E) /\
  (forall rnd, rnd = Zfloor \/ rnd = Zceil \/ rnd = Ztrunc ->
   round radix2 fexp32 rnd s <> round radix2 fexp32 rnd c ->
   (exists f, binary32 f /\ Rabs (c - f) <= E) /\
   (round radix2 fexp32 rnd s = succ32 (round radix2 fexp32 rnd c) \/
    round radix2 fexp32 rnd s = pred32 (round radix2 fexp32 rnd c))).
Proof.
  intros c s E Hc HE Hs. split; [ | split ].
  - apply nearest_error; lra.
  - intros Hne. destruct (nearest_midpoint c s Hne) as [f [Ff Hf]]. exists f. split. exact Ff. lra.
  - intros rnd Hrnd Hne. exact (directed_neighbour c s E rnd Hc HE Hs Hrnd Hne).
Qed.
